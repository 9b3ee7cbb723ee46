#pragma once

#include "app/main_frame.h"
#include "core/atomic_writer_testing.h"
#include "core/clock_testing.h"
#include "core/dates.h"
#include "core/data_folder.h"
#include "support/box_recorder.h"
#include "ui/pause.h"
#include "ui/session.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <optional>

namespace memoran::test {

// The program's frame shown over a session of its own, in a temporary program
// folder with its data folder, on a fixed date, with waits scaled to zero,
// boxes answered by a recorder and no armed file faults. A screen test
// derives from it beside QObject and calls these from init() and cleanup().
class FrameFixture
{
protected:
    // False when the folder or the window could not be had.
    bool StartFrame(Ymd today)
    {
        m_session = std::make_unique<Session>();
        m_folder = std::make_unique<QTemporaryDir>();
        if (!m_folder->isValid())
            return false;
        // The unsaved rows' state file goes into the test's own folder.
        m_stateHome = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", (m_folder->path() + QStringLiteral("/state")).toUtf8());
        m_session->folder = DataFolderAt(m_folder->path().toStdString());
        std::filesystem::create_directories(m_session->folder.cabinet);
        SetTodayForTesting(today);
        SetPauseScale(0);
        ClearPauseLog();
        ClearFileFaultsForTesting();
        m_boxes = std::make_unique<BoxRecorder>();
        m_frame = std::make_unique<MainFrame>(*m_session, [] {});
        m_frame->show();
        return QTest::qWaitForWindowExposed(m_frame.get());
    }

    void StopFrame()
    {
        m_frame.reset();
        m_boxes.reset();
        ClearFileFaultsForTesting();
        SetPauseScale(1);
        ClearPauseLog();
        SetTodayForTesting(std::nullopt);
        qputenv("XDG_STATE_HOME", m_stateHome);
        m_folder.reset();
        m_session.reset();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QByteArray m_stateHome;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<BoxRecorder> m_boxes;
    std::unique_ptr<MainFrame> m_frame;
};

} // namespace memoran::test
