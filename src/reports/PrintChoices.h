#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// The columns of the list report, as the open column dialog gives them to the preview.
struct ListColumns
{
    QStringList captions; // in column order; a caption may come twice
    bool underlineRows = false;
};

// Opens the report preview modally over parent; columns is given for the list report only.
using PreviewOpener = std::function<void(QWidget *parent, const ListColumns *columns)>;
