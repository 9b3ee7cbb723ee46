#include "screens/tools/photo_import.h"

#include "calc/photo_paging.h"
#include "core/atomic_writer.h"
#include "core/file_copy.h"
#include "core/messages.h"
#include "core/paths.h"
#include "screens/tools/photo_import_testing.h"
#include "store/photo_folder.h"
#include "store/field_text.h"
#include "store/photo_links.h"
#include "ui/boxes.h"
#include "ui/qt_text.h"
#include "ui/session.h"

#include <QFileDialog>
#include <QFileInfo>

#include <sys/stat.h>

#include <climits>
#include <cstdint>

namespace memoran {

namespace {

OpenFileDialog& DialogOverride()
{
    static OpenFileDialog dialog;
    return dialog;
}

QString ChoosePicture(QWidget* parent, const OpenFileRequest& request)
{
    if (DialogOverride())
        return DialogOverride()(parent, request);
    QString selected = request.selectedFilter;
    return QFileDialog::getOpenFileName(
        parent, QString(), request.startFolder, request.filters, &selected);
}

QString StartFolder(const DataFolder& data)
{
    std::string folder = ReadImportFolder(ImportFolderFilePath(data), data.program);
    // Whatever the file says must be a folder a dialog can open; a name of
    // thousands of bytes or a file is ignored.
    struct stat info
    {
    };
    if (folder.size() >= PATH_MAX || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        folder = data.program;
    return ToQString(folder);
}

// A photo is found by the name its link stores; a name the link file would
// cut or turn into "?" could be copied but never linked.
bool RefuseUnlinkableName(Session& session, const std::string& fileName)
{
    std::string why;
    switch (CheckPhotoFileName(fileName)) {
    case PhotoNameFit::Fits:
        return false;
    case PhotoNameFit::Unstorable: {
        const std::string characters = UnstorableCharacters(fileName);
        why = characters.empty()
            ? std::string("ファイル名に顔写真の登録に使えない文字があります。")
            : "ファイル名に顔写真の登録に使えない文字「" + characters + "」があります。";
        break;
    }
    case PhotoNameFit::TooLong:
        why = "ファイル名が長すぎて顔写真の登録に使えません（全角30文字、半角60文字まで）。";
        break;
    }
    ShowBox(SetMessageLines(session.messageLines,
                {"読み込んだ画像データ　" + fileName + " は", why,
                    "お手数ですが　ファイル名を変更してから読み込んでください。"}),
        BoxIcon::Critical, BoxButtons::Ok);
    return true;
}

} // namespace

void SetOpenFileDialogForTesting(OpenFileDialog dialog)
{
    DialogOverride() = std::move(dialog);
}

void ImportPhoto(Session& session, QWidget* dialogParent)
{
    const QString image = QString::fromUtf8(kImageFilter);
    const OpenFileRequest request {StartFolder(session.folder),
        image + QStringLiteral(";;") + QString::fromUtf8(kAllFilesFilter), image};
    const QString chosen = ChoosePicture(dialogParent, request);
    if (chosen.isEmpty())
        return;
    const PathParts parts = SplitPath(chosen.toStdString());
    // Copied under its own name only, and only into the photo folder.
    if (!IsPlainFileName(parts.fileName))
        return;
    if (RefuseUnlinkableName(session, parts.fileName))
        return;

    std::uint64_t size = 0;
    if (!RegularFileSize(chosen.toStdString(), &size).ok())
        return;
    if (size > kImportLimitBytes) {
        ShowBox(SetMessageLines(session.messageLines,
                    {"読み込んだ画像データ　" + parts.fileName + " のサイズは",
                        FormatKilobytes(size) + " kBです。",
                        "100kB 以上だと動作が遅くなるので読込出来ません。",
                        "お手数ですが　ペイントなど　お手持ちのアプリで",
                        "50kB程度にリサイズしてください。"}),
            BoxIcon::Critical, BoxButtons::Ok);
        return;
    }

    const std::string destination = session.folder.photos + parts.fileName;
    if (QFileInfo::exists(ToQString(destination))) {
        // Another person's photo may carry the same name.
        const int answer = ShowBox(
            SetMessageLines(session.messageLines,
                {parts.fileName + " はすでに顔写真書庫にあります。", "この写真と置き換えますか？"}),
            BoxIcon::Question, BoxButtons::YesNo);
        if (answer != kAnswerYes)
            return;
    }
    if (!CopyFileOver(chosen.toStdString(), destination).ok())
        return;
    // Only the dialog's start folder depends on it: a failure costs nothing else.
    WriteImportFolder(ImportFolderFilePath(session.folder), parts.folder);

    ShowBox(SetMessageLines(session.messageLines,
                {"読み込んだ画像データ　" + parts.fileName + " を", session.folder.photos + "　へ",
                    "コピーしました。"}),
        BoxIcon::Information, BoxButtons::Ok);
}

} // namespace memoran
