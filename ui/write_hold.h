#pragma once

namespace memoran {

// Holds the user's input to the program's windows for the length of a save,
// a delete or a restore: their pauses and boxes keep processing events, and a
// press of "保存", "行削除", a bar button or the close box in the middle would
// start another write or leave the screen halfway. Painting, timers and the
// program's own boxes (dialogs) go on. A close asked for meanwhile is done
// once the last hold ends. Holds nest; one lives on the stack of the write.
class WriteHold
{
public:
    WriteHold();
    ~WriteHold();
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;

    // A write runs: a second one is refused.
    static bool Held();
};

} // namespace memoran
