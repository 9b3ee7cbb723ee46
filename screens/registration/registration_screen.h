#pragma once

#include "screens/registration/registration_cells.h"

#include "calc/contact_import.h"
#include "core/file_error.h"
#include "core/grid.h"
#include "ui/picture_store.h"

#include <QPoint>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QLabel;
class QLineEdit;
class QTextEdit;
class QTimer;

namespace memoran {

class CategoryPanel;
class DatePanel;
class FrequencyPanel;
class GridView;
class IconPalette;
class InputPanel;
struct MasterFile;
struct RegistrationLists;
class NamePanel;
struct Session;

// The registration screen: the MasterTable with its input panels, the icon
// palette, save and row delete. Its controls are made when it is first shown
// or first reached into (an accessor or an action on them): a start that shows
// the calendar makes none of them. What the start sets before that (the
// lists, the palette, the marker) is applied when they are made.
class RegistrationScreen : public QWidget
{
    Q_OBJECT
public:
    // The panels, by the table column they write.
    enum class Panel { Category = 1, Name = 2, Date = 3, Frequency = 4 };

    explicit RegistrationScreen(Session& session, QWidget* parent = nullptr);
    ~RegistrationScreen() override;

    void setVisible(bool visible) override;

    // The background strip that holds the tool row and the icon palette.
    QWidget* Background() { return Built().m_background; }
    QLabel* UnsavedMarker() { return Built().m_unsavedMarker; }
    QTimer* UnsavedMarkerTimer() const { return m_unsavedMarkerTimer; }
    GridView* TableView() { return Built().m_tableView; }
    QLabel* SaveButton() { return Built().m_saveButton; }
    QLabel* DeleteButton() { return Built().m_deleteButton; }
    QLabel* JumpButton() { return Built().m_jumpButton; }
    QLabel* HintButton() { return Built().m_hintButton; }
    QLabel* ImportContactsButton() { return Built().m_importButton; }
    QLineEdit* Banner() { return Built().m_banner; }
    IconPalette* Palette() { return Built().m_palette; }
    QLabel* PaletteCaption() { return Built().m_paletteCaption; }
    QTextEdit* HelpText() { return Built().m_helpText; }
    InputPanel* PanelOf(Panel panel) { return Built().m_panels.at(std::size_t(int(panel) - 1)); }
    CategoryPanel* Category() { return Built().m_categoryPanel; }
    NamePanel* Names() { return Built().m_namePanel; }
    DatePanel* Dates() { return Built().m_datePanel; }
    FrequencyPanel* Frequency() { return Built().m_frequencyPanel; }
    int SelectedRow() const { return m_selected.row; }
    int SelectedCol() const { return m_selected.col; }

    // Start-up gives the marker timer its 500 ms interval and starts it; the
    // marker stays as it is until then.
    void StartUnsavedMarkerTimer();
    // One tick: "*" while edits are unsaved, empty otherwise.
    void RefreshUnsavedMarker();
    // Lays the 20 icons out in the palette.
    void PlaceIconPalette();
    // The panels' lists: the fixed ones and the names of the master file.
    IoResult FillChoiceLists();
    // The same from a master already read, `opened` being its read's outcome.
    IoResult FillChoiceLists(const MasterFile& master, IoResult opened);

    // A press on the table at `pos` (pixels of the table view) on a Grid cell.
    void PressCell(int row, int col, QPoint pos);
    void FinishTyping(int row, int col);
    void JumpToBlankRows();
    void HideAllPanels();
    void ToggleHelpText();
    void ShowPalette();
    // The icon onto the selected row.
    void PutIcon(int n);

    // "保存" and "行削除" as the user starts them; refused while another
    // write runs.
    void Save();
    // "連絡先から取り込む": a .vcf file's birthdays and wedding days, after
    // the preview, into the blank rows as if typed; 保存 saves them.
    void ImportContacts();
    void DeleteRow();

    // The 500 ms tick's second duty: the unsaved rows written to the state
    // folder once they have stayed the same for a tick (at the latest after
    // a few ticks of steady typing), the file removed once nothing is unsaved.
    void KeepUnsavedRows();
    // At start-up: rows left unsaved by a process that did not end normally
    // are offered back; true when the user took them.
    bool OfferUnsavedRows();
    // The user gave up the unsaved rows: their file goes.
    void ForgetUnsavedRows();
    // The table was filled from the file again: its current row is only
    // where the load left the cursor, so "行削除" waits for the user to pick one.
    void TableReloaded();

signals:
    // A hint for the frame's hint strip.
    void hintRequested(const QString& text);
    // The occasions changed (a save or a delete): the month is to be filled again.
    void saveDone();
    // The anniversary table was loaded from the file again (after a delete).
    void databaseReloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Emphasis { None, Save, Delete, Hint, Import, Table, AllNormal };
    struct Hover
    {
        const char* hint; // null: the hint stays
        Emphasis emphasis;
    };

    // Makes the controls, once, with what was set on them before.
    void Build();
    RegistrationScreen& Built()
    {
        Build();
        return *this;
    }
    // The table down to the screen's bottom margin.
    void FitTableHeight();
    void FillPanels(const RegistrationLists& lists);
    void BuildToolRow();
    void BuildTable();
    void BuildPalette();
    void BuildPanels();
    QLabel* MakeToolButton(const QString& name, const char* text, const QRect& rect, double points);
    void AddButtonPicture(
        QLabel* button, const QString& name, PictureStore::Named picture, int leftTwips);
    void TrackHover(QWidget* widget, const char* hint, Emphasis emphasis);
    void OnHover(const Hover& hover);
    void OnTableHover(int row);
    void OnClick(QWidget* widget);
    void OpenPanel(Panel panel, int topPixels, int leftPixels);
    bool RefuseUnstorable(const char* action);
    // Before the master is written over: true when the file on disk is still
    // the one the table was loaded from, or the user chose to write over
    // another program's version. Reloading puts the unsaved rows below the
    // reloaded ones and stops the write.
    bool ConfirmMasterOnDisk(bool forDelete);
    void ReloadKeepingUnsavedRows(const char* location);
    // The rows marked "未保存" in the row-number column until a save numbers them.
    void MarkUnsavedRows(const std::vector<int>& rows);
    // A version of the master kept before it is written; a failure does not
    // stop the write, the hint strip says it after.
    IoResult KeepMasterVersion(bool beforeDelete);
    void HintBackupFailed(const IoResult& failure, const char* done);
    // Scrolls so that the row stands in view, when it does not already.
    void BringRowIntoView(int row);
    void ShowBanner(const char* text);
    void AddImportedRows(const std::vector<const ImportLine*>& lines);

    Session& m_session;
    QWidget* m_background = nullptr;
    QLabel* m_deleteButton = nullptr;
    QLabel* m_saveButton = nullptr;
    QLabel* m_unsavedMarker = nullptr;
    QTimer* m_unsavedMarkerTimer = nullptr;
    QLabel* m_jumpButton = nullptr;
    QLabel* m_hintButton = nullptr;
    QLabel* m_importButton = nullptr;
    GridView* m_tableView = nullptr;
    QLabel* m_paletteCaption = nullptr;
    IconPalette* m_palette = nullptr;
    QTextEdit* m_helpText = nullptr;
    QLineEdit* m_banner = nullptr;

    CategoryPanel* m_categoryPanel = nullptr;
    NamePanel* m_namePanel = nullptr;
    DatePanel* m_datePanel = nullptr;
    FrequencyPanel* m_frequencyPanel = nullptr;
    std::array<InputPanel*, 4> m_panels {};

    SelectedCell m_selected;
    // The user has put the cursor on a row (press, keys, typing) since the
    // table was last loaded; "行削除" acts on the current row only then.
    bool m_rowPicked = false;
    std::unordered_map<const QObject*, Hover> m_hovers;
    QWidget* m_pressed = nullptr; // the clickable control the left button went down on
    // The unsaved rows as last written to the state folder, and as seen at
    // the last tick (written when a tick sees them unchanged).
    std::string m_keptRows;
    std::string m_pendingRows;
    int m_pendingTicks = 0;
    bool m_keepFailed = false;

    bool m_built = false;
    // Set before the controls were made: the palette's places, the panels'
    // lists, the marker's last text.
    bool m_iconsPlaced = false;
    std::unique_ptr<RegistrationLists> m_pendingLists;
    QString m_markerText;
};

} // namespace memoran
