#include "ui/box_log.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "app/main_frame.h"
#include "app/start_up.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(memoran::kApplicationTitle));
    memoran::SetUpFonts();
    memoran::InstallBoxLogFromEnvironment();
    memoran::MDIForm1 frame;
    // The frame exists first: the start-up places it, minimises it behind the
    // splash and shows it at the end, as its load would.
    if (!memoran::RunStartUp())
        return 0;
    return QApplication::exec();
}
