#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace memoran {

class ContactImportDialog;

// The open-file dialog of "連絡先から取り込む": the chosen path, empty
// when cancelled. An empty function restores the real dialog.
using ContactFileChooser = std::function<QString(QWidget* parent)>;
void SetContactFileChooserForTesting(ContactFileChooser chooser);

// In place of the preview's exec(): looks at the dialog, may tick, untick
// and edit its lines, and answers true for "取り込む".
using ContactPreviewResponder = std::function<bool(ContactImportDialog& dialog)>;
void SetContactPreviewResponderForTesting(ContactPreviewResponder responder);

} // namespace memoran
