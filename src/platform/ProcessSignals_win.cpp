/*
 * Windows build: every function does nothing, so received() stays false and requested is never
 * emitted.
 */
#include "ProcessSignals.h"

namespace platform {

void ignoreFileSizeSignal() { }

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::readPipe() { }

} // namespace platform
