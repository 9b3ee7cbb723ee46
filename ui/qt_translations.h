#pragma once

namespace memoran {

// Qt's own texts (the file dialog's "Look in", the buttons "Open" and
// "Cancel") in Japanese, whatever the locale: the interface is Japanese
// throughout. Needs the application object; call once before any dialog.
// Returns false, with a line on stderr, when Qt's Japanese translations
// (qtbase_ja.qm of qt6-translations-l10n) are not installed: the dialogs
// then stay in English.
bool InstallQtTranslations();

} // namespace memoran
