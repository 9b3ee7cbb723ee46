#include "screens/registration/registration_screen.h"

#include "core/file_identity.h"
#include "store/master_file.h"
#include "store/unsaved_rows.h"
#include "ui/boxes.h"
#include "ui/session.h"
#include "ui/write_hold.h"

#include <string>
#include <utility>
#include <vector>

namespace memoran {

namespace {

// Ticks of steady typing after which the rows are written even though they
// still change: a crash then loses at most this much.
constexpr int kSteadyTicks = 4;

} // namespace

void RegistrationScreen::KeepUnsavedRows()
{
    // A write in progress leaves the table half changed; the next tick sees it whole.
    if (WriteHold::Held() || m_session.master.unreadable)
        return;
    const std::string& folder = m_session.folder.state;
    if (folder.empty())
        return;
    UnsavedSnapshot snapshot {m_session.master.onDisk, {}};
    if (m_session.unsavedEdits)
        snapshot.rows = UnsavedRows(m_session.master);
    if (snapshot.rows.empty()) {
        if (!m_keptRows.empty())
            ForgetUnsavedRows();
        m_pendingRows.clear();
        m_pendingTicks = 0;
        return;
    }
    std::string text = ComposeUnsavedRows(snapshot);
    if (text == m_keptRows) {
        m_pendingRows.clear();
        m_pendingTicks = 0;
        return;
    }
    if (text != m_pendingRows) {
        m_pendingRows = text;
        if (++m_pendingTicks < kSteadyTicks)
            return;
    }
    const IoResult written = WriteUnsavedRows(folder, snapshot);
    m_pendingRows.clear();
    m_pendingTicks = 0;
    if (written.ok()) {
        m_keptRows = std::move(text);
        m_keepFailed = false;
        return;
    }
    // Said once, not at every tick; the typing itself is not at risk.
    if (!m_keepFailed)
        emit hintRequested(QString::fromUtf8(
            "保存していない入力を一時保存できませんでした（" + written.description + "）。"));
    m_keepFailed = true;
}

bool RegistrationScreen::OfferUnsavedRows()
{
    // Rows offered back over a master that cannot be read could not be saved.
    if (m_session.master.unreadable)
        return false;
    const std::string& folder = m_session.folder.state;
    if (folder.empty())
        return false;
    UnsavedSnapshot snapshot;
    bool found = false;
    // A file we cannot read is left alone: the next rows kept replace it.
    if (!ReadUnsavedRows(folder, &snapshot, &found).ok() || !found)
        return false;
    // A kill after a save wrote the master but before it removed the file
    // leaves rows the master already holds: those are not offered again.
    const bool sameMaster = SameVersion(snapshot.master, m_session.master.onDisk);
    const Grid& table = m_session.master.table;
    std::erase_if(snapshot.rows, [&](const UnsavedRow& row) {
        if (sameMaster)
            return row.row < table.Rows() && RowTexts(table, row.row) == row.texts;
        for (int r = 1; r < table.Rows(); ++r) {
            if (RowTexts(table, r) == row.texts)
                return true;
        }
        return IsEmptyRow(row.texts);
    });
    if (snapshot.rows.empty()) {
        ForgetUnsavedRows();
        return false;
    }
    const std::string question = SetMessageLines(
        m_session.messageLines, {"前回保存されなかった入力があります。復元しますか?"});
    if (ShowBox(question, BoxIcon::Question, BoxButtons::YesNo) != kAnswerYes) {
        ForgetUnsavedRows();
        return false;
    }
    // Over the very version they were typed on, the rows go back where they
    // stood; over another, below its rows, as after a reload.
    const std::vector<int> placed = sameMaster
        ? PutBackUnsavedRows(snapshot.rows, &m_session.master)
        : AppendUnsavedRows(snapshot.rows, &m_session.master);
    MarkUnsavedRows(placed);
    TableReloaded();
    m_session.unsavedEdits = true;
    // The file stays until a save or a refusal; the next tick rewrites it
    // for the table as it now stands.
    m_keptRows.clear();
    return true;
}

void RegistrationScreen::ForgetUnsavedRows()
{
    m_keptRows.clear();
    m_pendingRows.clear();
    m_pendingTicks = 0;
    const std::string& folder = m_session.folder.state;
    if (!folder.empty())
        RemoveUnsavedRows(folder);
}

} // namespace memoran
