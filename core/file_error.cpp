/*
 * Turns errno values into the program's numeric failure codes, each with a Japanese message.
 * Several causes share one code (70 covers denied access, a busy file and a read-only place), so
 * the message tells more than the code.
 */
#include "core/file_error.h"

#include <cerrno>
#include <cstring>

namespace memoran {

namespace {

// Added to an errno without its own case, which keeps such codes clear of the listed 53 to 75:
// EINTR, 4 on Linux, becomes 1004.
constexpr int kOtherErrnoBase = 1000;

} // namespace

IoResult IoResultFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return IoResult::Failure(53, "ファイルが見つかりません。");
    case EACCES:
    case EPERM:
        return IoResult::Failure(70, "書き込みできません。アクセスが拒否されました。");
    case EBUSY:
    case ETXTBSY:
        return IoResult::Failure(70, "ファイルは使用中です。");
    case EROFS:
        return IoResult::Failure(70, "読み取り専用の場所には書き込みできません。");
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EBADF:
    case EFAULT:
        return IoResult::Failure(75, "パス名が無効です。");
    case EISDIR:
        return IoResult::Failure(75, "パス名はフォルダーを指しています。");
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return IoResult::Failure(68, "デバイスが使用できません。");
    // An errno of 0 still gives a failure, reported as an I/O error.
    case 0:
    case EIO:
        return IoResult::Failure(57, "デバイスの入出力エラーです。");
    case EEXIST:
        return IoResult::Failure(58, "同じ名前のファイルが既に存在します。");
    case ENOSPC:
    case EDQUOT:
        return IoResult::Failure(61, "ディスクの空き容量が不足しています。");
    case EFBIG:
        return IoResult::Failure(61, "ファイルが大きすぎます。");
    case EMFILE:
    case ENFILE:
        return IoResult::Failure(67, "開いているファイルが多すぎます。");
    case EXDEV:
        return IoResult::Failure(74, "別のデバイスへ名前を変更することはできません。");
    default:
        break;
    }
    // strerrordesc_np is the untranslated text: the same on every machine.
    const char* what = strerrordesc_np(err);
    std::string description = "ファイル操作でエラーが発生しました。(errno " + std::to_string(err);
    // Null for a number the C library does not know; the text then ends after the number.
    if (what) {
        description += ": ";
        description += what;
    }
    description += ")";
    return IoResult::Failure(kOtherErrnoBase + err, std::move(description));
}

IoResult IoResultFromCreateErrno(int err)
{
    // Creating a file does not need it to exist, so ENOENT here points to the folder.
    if (err == ENOENT)
        return IoResult::Failure(76, "フォルダーが見つかりません。");
    return IoResultFromErrno(err);
}

} // namespace memoran
