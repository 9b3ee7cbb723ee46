#pragma once

#include "core/grid.h"
#include "store/backups.h"
#include "ui/mouse.h"

#include <QGroupBox>

#include <vector>

class QLabel;

namespace memoran {

class GridView;
struct Session;

// The panel behind "バックアップ": the master's versions kept in
// バックアップ/, newest first with their date-time, reason and number of
// registrations, and the button that puts the chosen one back after a
// question (the current master is kept as a version first, then the
// database is generated anew).
class BackupPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit BackupPanel(Session& session, QWidget* parent = nullptr);
    ~BackupPanel() override;

    // The list read anew from the folder, then the panel shown.
    void Open();
    // "この版に戻す" on the version of the list's current row.
    void RestoreChosen();

    GridView* ListView() const { return m_listView; }
    Grid& ListGrid() { return m_list; }
    QLabel* RestoreButton() const { return m_restoreButton; }
    const std::vector<Backup>& Shown() const { return m_shown; }

signals:
    void hintRequested(const QString& text);
    // The pointer moved over the panel itself: the screen's hover ends.
    void hoverReset();
    // The master was replaced and the database generated from it: the
    // registration table, the month and the list are to show it.
    void masterRestored();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& m_session;
    Grid m_list;
    std::vector<Backup> m_shown; // the versions, in the list's row order
    GridView* m_listView = nullptr;
    QLabel* m_restoreButton = nullptr;
    ClickTracker m_clicks;
};

} // namespace memoran
