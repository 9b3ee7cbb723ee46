#pragma once

#include "calc/photo_paging.h"
#include "calc/records.h"
#include "ui/mouse.h"

#include <QFrame>

#include <array>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace memoran {

struct Session;

// The face photo registration panel: five photo slots paged one photo at a
// time, each with a name box, and the names list that links a registered
// person to the selected photo.
class PhotoPanel : public QFrame
{
    Q_OBJECT
public:
    explicit PhotoPanel(Session& session, QWidget* parent = nullptr);

    // Fills the panel from the photo folder, the link list and the master
    // file. False when the folder holds no picture at all, not even the
    // placeholder.
    bool Open();
    // The five slots from the current offset. False when it stopped because
    // an undecodable picture ended the panel's work (deleted and reopened,
    // or the program is to end).
    bool PictureShow();
    void PageUpOnce();
    void PageDownOnce();
    // A press on slot `slot`'s name box or photo; `moveList` puts the names
    // list beside it.
    void SelectSlot(int slot, bool moveList);
    // A click on a names-list entry.
    void ChooseName(const std::string& choice);
    // "顔写真場所".
    void OpenPhotoFolder();

    QLabel* SlotPicture(int slot) const { return m_pictures.at(std::size_t(slot)); }
    QLineEdit* NameBox(int slot) const { return m_nameBoxes.at(std::size_t(slot)); }
    QLabel* UpArrow() const { return m_upArrow; }
    QLabel* DownArrow() const { return m_downArrow; }
    QLabel* PageLabelText() const { return m_pageLabel; }
    QLabel* FolderButton() const { return m_folderButton; }
    QListWidget* NamesList() const { return m_namesList; }
    int Offset() const { return m_offset; }
    int SelectedPhoto() const { return m_selectedPhoto; }
    const std::vector<PhotoEntry>& FolderList() const { return m_folderList; }

signals:
    void hintRequested(const QString& text);
    // The pointer moved over the panel itself: the screen's hover ends.
    void hoverReset();
    // "いいえ" to the undecodable-picture question: end as "終了" does.
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildSlots();
    void BuildControls();
    void FillNamesList();
    void ShowPageLabel();
    void PaintSelection();
    void Flash(QWidget* widget, const QColor& colour);
    void Page(bool up);
    // False after the undecodable-picture question has been answered.
    bool ShowSlot(int slot, int photoNumber);
    bool AskAboutUndecodable(const std::string& fileName);

    Session& m_session;
    std::vector<PhotoEntry> m_folderList; // PhotoFolderList
    int m_offset = 0;
    int m_selectedSlot = 0;
    int m_selectedPhoto = 0;
    bool m_noPicture = false; // the folder listed no picture, not even the placeholder

    std::array<QLabel*, kPhotoSlotCount> m_pictures {};
    std::array<QLineEdit*, kPhotoSlotCount> m_nameBoxes {};
    QLabel* m_upArrow = nullptr;
    QLabel* m_downArrow = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_folderButton = nullptr;
    QListWidget* m_namesList = nullptr;
    ClickTracker m_clicks;
};

} // namespace memoran
