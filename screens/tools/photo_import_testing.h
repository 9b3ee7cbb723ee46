#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace memoran {

// What the open-file dialog is asked: its start folder, its filters (";;"
// between them) and the one preselected. It returns the chosen path, empty
// when cancelled.
struct OpenFileRequest
{
    QString startFolder;
    QString filters;
    QString selectedFilter;
};
using OpenFileDialog = std::function<QString(QWidget* parent, const OpenFileRequest& request)>;

// Replaces the real dialog until an empty function restores it.
void SetOpenFileDialogForTesting(OpenFileDialog dialog);

} // namespace memoran
