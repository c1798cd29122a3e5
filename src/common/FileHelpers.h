#pragma once

#include "FileSystem.h"

// The file helpers every part of the program uses, under the names the program knows them by.
using platform::FileExists;
using platform::GetSpecialFolder;
