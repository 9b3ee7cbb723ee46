/*
 * Runs the four input panels through which the user fills the selected row of the master table.
 * BuildPanels creates the widgets and must come first, since the other methods use them unchecked;
 * FillChoiceLists then loads the lists, except the frequency list, which OpenPanel fills. A click
 * on a category, name or date item goes to the panel's box, while a double click on a category,
 * name or frequency writes straight to the selected cell. Confirming writes to the panel's own
 * column, with a flash. A row of 0 means no selection and blocks these writes.
 */
#include "screens/registration/registration_screen.h"

#include "screens/registration/input_panel.h"
#include "screens/registration/registration_look.h"

#include "calc/icon_keywords.h"
#include "calc/registration_rules.h"
#include "calc/table_columns.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/text.h"
#include "store/field_text.h"
#include "store/master_file.h"
#include "ui/background.h"
#include "ui/pause.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QValidator>

namespace memoran {

namespace {

const QColor kBoxRed(255, 0, 0);
const QColor kBoxBlack(0, 0, 0);
const QColor kBoxWhite(255, 255, 255);

// Width, then height, in twips, 1440 to the inch: 1935 is 129 pixels at 96 dpi.
constexpr QSize kCategoryPanelSize = TwipsSize(1935, 2325);
constexpr QSize kNamePanelSize = TwipsSize(1875, 3315);
constexpr QSize kDatePanelSize = TwipsSize(2835, 4155);
constexpr QSize kFrequencyPanelSize = TwipsSize(1935, 1455);
constexpr int kInnerLeft = 120;
// The panels share these levels: a box ends at 480 + 330 = 810, which leaves 90 twips above the
// list at 900.
constexpr int kBoxTop = 480;
constexpr int kBoxHeight = 330;
constexpr int kListTop = 900;
constexpr QRect kCategoryBoxRect = TwipsRect(kInnerLeft, kBoxTop, 1635, kBoxHeight);
constexpr QRect kCategoryListRect = TwipsRect(kInnerLeft, kListTop, 1635, 1185);
constexpr QRect kNameBoxRect = TwipsRect(kInnerLeft, kBoxTop, 1635, kBoxHeight);
constexpr QRect kNameListRect = TwipsRect(kInnerLeft, kListTop, 1635, 2085);
constexpr QRect kFrequencyListRect = TwipsRect(180, kBoxTop, 1575, 735);
// Year, month and day: box, caption beside it, list below.
constexpr QRect kDateBoxRects[3] = {TwipsRect(kInnerLeft, kBoxTop, 600, kBoxHeight),
    TwipsRect(960, kBoxTop, 450, kBoxHeight), TwipsRect(1740, kBoxTop, 450, kBoxHeight)};
// Each caption starts 30 twips right of its box: the year box ends at 120 + 600 = 720, its caption
// starts at 750.
constexpr QPoint kDateCaptionPlaces[3] = {
    TwipsPoint(750, kBoxTop + 30), TwipsPoint(1440, kBoxTop + 30), TwipsPoint(2220, kBoxTop + 30)};
constexpr QRect kDateListRects[3] = {TwipsRect(kInnerLeft, kListTop, 780, 2985),
    TwipsRect(960, kListTop, 720, 2985), TwipsRect(1740, kListTop, 720, 2985)};
// Index 0 is the year, 1 the month and 2 the day in all the date arrays; ConfirmDate relies on
// that order.
const char* const kDateCaptions[3] = {"年", "月", "日"};
const char* const kDateBoxNames[3] = {"YearBox", "MonthBox", "DayBox"};
const char* const kDateListNames[3] = {"YearList", "MonthList", "DayList"};

const char kManualPrompt[] = "手入力してください";
constexpr int kManualBlinks = 3;

// Takes no more than the record's field holds in code page 932.
class FieldWidthValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Text that already fits comes back from FitToFieldWidth unchanged, so equality is the test.
    // Invalid makes QLineEdit refuse the edit at once, where Intermediate would let it stand.
    State validate(QString& input, int&) const override
    {
        const std::string text = input.toStdString();
        return FitToFieldWidth(text, kMasterTextFieldBytes) == text ? Acceptable : Invalid;
    }
    void fixup(QString& input) const override
    {
        input = ToQString(FitToFieldWidth(input.toStdString(), kMasterTextFieldBytes));
    }
};

QLineEdit* MakeBox(const QString& name, const QRect& rect, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(rect);
    return box;
}

QListWidget* MakeList(const QString& name, const QRect& rect, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setGeometry(rect);
    return list;
}

// Replaces the whole list. clear() deletes the old items, so pointers to them and the selection
// are gone afterwards; each new item joins the list through its constructor, which also makes the
// list its owner.
void FillList(QListWidget* list, const std::vector<std::string>& items, bool rightAligned)
{
    list->clear();
    for (const std::string& text : items) {
        auto* item = new QListWidgetItem(ToQString(text), list);
        if (rightAligned)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

std::string TextOf(const QLineEdit* box)
{
    return box->text().toStdString();
}

} // namespace

void RegistrationScreen::BuildPanels()
{
    auto* category
        = new InputPanel(QStringLiteral("CategoryPanel"), "記念日区分", kCategoryPanelSize, this);
    m_categoryBox = MakeBox(QStringLiteral("CategoryBox"), kCategoryBoxRect, category);
    m_categoryBox->setValidator(new FieldWidthValidator(m_categoryBox));
    m_categoryList = MakeList(QStringLiteral("CategoryList"), kCategoryListRect, category);
    // Qt sends a click ahead of a double click, so PickCategory starts before DoubleClickCategory
    // on the same item.
    connect(m_categoryList, &QListWidget::itemClicked, this, &RegistrationScreen::PickCategory);
    connect(m_categoryList, &QListWidget::itemDoubleClicked, this,
        &RegistrationScreen::DoubleClickCategory);
    connect(category, &InputPanel::confirmed, this, &RegistrationScreen::ConfirmCategory);

    auto* name = new InputPanel(QStringLiteral("NamePanel"), "氏名入力", kNamePanelSize, this);
    m_nameBox = MakeBox(QStringLiteral("NameBox"), kNameBoxRect, name);
    m_nameBox->setValidator(new FieldWidthValidator(m_nameBox));
    m_nameList = MakeList(QStringLiteral("NameList"), kNameListRect, name);
    // Names stand in sorted order, whatever order FillList adds them in.
    m_nameList->setSortingEnabled(true);
    connect(m_nameList, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { m_nameBox->setText(item->text()); });
    connect(
        m_nameList, &QListWidget::itemDoubleClicked, this, &RegistrationScreen::DoubleClickName);
    connect(name, &InputPanel::confirmed, this, &RegistrationScreen::ConfirmName);

    auto* date = new InputPanel(QStringLiteral("DatePanel"), "日付入力", kDatePanelSize, this);
    for (int i = 0; i < 3; ++i) {
        QLineEdit* box = MakeBox(QString::fromLatin1(kDateBoxNames[i]), kDateBoxRects[i], date);
        box->setAlignment(Qt::AlignCenter);
        m_dateBoxes[std::size_t(i)] = box;
        auto* caption = new QLabel(QString::fromUtf8(kDateCaptions[i]), date);
        caption->move(kDateCaptionPlaces[i]);
        QListWidget* list
            = MakeList(QString::fromLatin1(kDateListNames[i]), kDateListRects[i], date);
        m_dateLists[std::size_t(i)] = list;
        // The box pointer is captured by value because the loop variable is gone by the time a
        // click arrives.
        connect(list, &QListWidget::itemClicked, this,
            [box](QListWidgetItem* item) { box->setText(item->text()); });
    }
    connect(date, &InputPanel::confirmed, this, &RegistrationScreen::ConfirmDate);

    auto* frequency
        = new InputPanel(QStringLiteral("FrequencyPanel"), "頻度設定", kFrequencyPanelSize, this);
    m_frequencyList = MakeList(QStringLiteral("FrequencyList"), kFrequencyListRect, frequency);
    connect(m_frequencyList, &QListWidget::itemDoubleClicked, this,
        &RegistrationScreen::DoubleClickFrequency);
    connect(frequency, &InputPanel::confirmed, this, &RegistrationScreen::ConfirmFrequency);

    m_panels = {category, name, date, frequency};
}

// A failed open does not stop here: the result travels on with the master, and the caller gets the
// final result after the lists have been filled.
IoResult RegistrationScreen::FillChoiceLists()
{
    MasterFile master;
    IoResult opened = OpenMasterFile(MasterFilePath(m_session.folder), &master);
    return FillChoiceLists(master, std::move(opened));
}

IoResult RegistrationScreen::FillChoiceLists(const MasterFile& master, IoResult opened)
{
    RegistrationLists lists;
    IoResult result = FillRegistrationLists(master, std::move(opened), &lists);
    // The written list ends in 2020; a child born since must be pickable.
    ExtendYearList(&lists.years, YearOf(Today()));
    FillList(m_categoryList, lists.categories, false);
    // The index is checked on both sides, so -1 or one past the end leaves the box as it was. It
    // comes after FillList, which would drop the selection.
    if (lists.selectedCategory >= 0 && lists.selectedCategory < m_categoryList->count()) {
        m_categoryList->setCurrentRow(lists.selectedCategory);
        m_categoryBox->setText(m_categoryList->item(lists.selectedCategory)->text());
    }
    FillList(m_nameList, lists.names, false);
    FillList(m_dateLists[0], lists.years, true);
    FillList(m_dateLists[1], lists.months, true);
    FillList(m_dateLists[2], lists.days, true);
    return result;
}

// Frequency choices depend on the category in the selected row, so that list is rebuilt at each
// opening. The position is in pixels, with top before left.
void RegistrationScreen::OpenPanel(Panel panel, int topPixels, int leftPixels)
{
    if (panel == Panel::Frequency) {
        FillList(m_frequencyList,
            FrequencyChoices(m_session.master.table.Text(m_selectedRow, kMasterColCategory)),
            false);
    }
    InputPanel* shown = PanelOf(panel);
    // move() takes x first, hence the swapped order.
    shown->move(leftPixels, topPixels);
    shown->show();
    shown->raise();
}

void RegistrationScreen::HideAllPanels()
{
    for (InputPanel* panel : m_panels)
        panel->hide();
}

// The text goes in while the cell is yellow, and the pause keeps that colour up for 0.2 s before
// cyan marks the cell as confirmed.
void RegistrationScreen::WriteFlash(int row, int col, const std::string& text)
{
    PaintCell(row, col, kCellYellow);
    m_session.master.table.SetText(row, col, text);
    Pause(kFlashSeconds);
    PaintCell(row, col, kCellCyan);
}

// Row 0 is the header and column 0 lies outside the data cells, so a missing selection writes
// nothing.
void RegistrationScreen::SetSelectedText(const std::string& text)
{
    if (m_selectedRow > 0 && m_selectedCol > 0)
        m_session.master.table.SetText(m_selectedRow, m_selectedCol, text);
}

// Changes the box alone, not the table. The manual entry is an instruction rather than a category,
// so it is replaced by a blinking prompt and then an empty box to type in.
void RegistrationScreen::PickCategory(QListWidgetItem* item)
{
    m_categoryBox->setText(item->text());
    if (item->text().toStdString() != kManualEntry)
        return;
    SetTextColour(m_categoryBox, kBoxRed);
    // Each round shows the prompt for 0.2 s and hides it for 0.2 s, so three rounds take 1.2 s.
    for (int i = 0; i < kManualBlinks; ++i) {
        m_categoryBox->setText(QString::fromUtf8(kManualPrompt));
        Pause(kFlashSeconds);
        m_categoryBox->clear();
        Pause(kFlashSeconds);
    }
    SetTextColour(m_categoryBox, kBoxBlack);
    m_categoryBox->clear();
}

void RegistrationScreen::DoubleClickCategory(QListWidgetItem* item)
{
    const std::string text = item->text().toStdString();
    // The manual entry must not end up in the table as a category, so it empties the selected cell
    // instead.
    if (text == kManualEntry) {
        m_categoryBox->clear();
        SetSelectedText({});
    } else {
        m_categoryBox->setText(item->text());
        SetSelectedText(text);
    }
    m_session.unsavedEdits = true;
}

void RegistrationScreen::ConfirmCategory()
{
    const std::string text = TextOf(m_categoryBox);
    // Read once, so the category, the frequency and the icon all go to the same row.
    const int row = m_selectedRow;
    if (row > 0 && !TrimSpaces(text).empty()) {
        Grid& table = m_session.master.table;
        const bool automatic = IsAutomaticCategory(text);
        PaintCell(row, kMasterColCategory, kCellYellow);
        table.SetText(row, kMasterColCategory, text);
        // An automatic category also overwrites the row's frequency; for others it stays as it is.
        // Both cells turn yellow before the single pause, so they flash together.
        if (automatic) {
            PaintCell(row, kMasterColFrequency, kCellYellow);
            table.SetText(row, kMasterColFrequency, kAutomaticFrequency);
        }
        Pause(kFlashSeconds);
        PaintCell(row, kMasterColCategory, kCellCyan);
        if (automatic)
            PaintCell(row, kMasterColFrequency, kCellCyan);
    }
    // An icon number above 0 means a keyword was found. Otherwise the row keeps its icon and the
    // panel stays open.
    if (const int icon = LookUpKeywordIcon(text); icon > 0 && row > 0) {
        ShowIconOnRow(row, icon);
        Pause(kFlashSeconds);
        PanelOf(Panel::Category)->hide();
    }
    m_session.unsavedEdits = true;
}

void RegistrationScreen::DoubleClickName(QListWidgetItem* item)
{
    m_nameBox->setText(item->text());
    SetSelectedText(item->text().toStdString());
    m_session.unsavedEdits = true;
}

// A name of spaces alone leaves the cell unchanged, but the panel still closes. A written name
// takes two pauses, 0.4 s in all, before the panel hides.
void RegistrationScreen::ConfirmName()
{
    const std::string text = TextOf(m_nameBox);
    if (m_selectedRow > 0 && !TrimSpaces(text).empty())
        WriteFlash(m_selectedRow, kMasterColName, text);
    Pause(kFlashSeconds);
    PanelOf(Panel::Name)->hide();
    m_session.unsavedEdits = true;
}

// Swaps just the background colour, so the refused text stays readable and in place for
// correction.
void RegistrationScreen::FlashBox(QLineEdit* box)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, ToQColor(kCellRed));
    box->setPalette(palette);
    Pause(kFlashSeconds);
    palette.setColor(QPalette::Base, kBoxWhite);
    box->setPalette(palette);
}

// A refused part flashes its box and returns before the table is touched, leaving the panel open
// and the unsaved flag as it was.
void RegistrationScreen::ConfirmDate()
{
    // Shown as read: "２０１９" stands in its box as 2019.
    for (QLineEdit* box : m_dateBoxes)
        box->setText(ToQString(NormalizeInput(TextOf(box))));
    const PanelDate date
        = ComposePanelDate(TextOf(m_dateBoxes[0]), TextOf(m_dateBoxes[1]), TextOf(m_dateBoxes[2]));
    switch (date.failed) {
    case DateBox::Year:
        FlashBox(m_dateBoxes[0]);
        return;
    case DateBox::Month:
        FlashBox(m_dateBoxes[1]);
        return;
    case DateBox::Day:
        FlashBox(m_dateBoxes[2]);
        return;
    case DateBox::None:
        break;
    }
    if (m_selectedRow > 0)
        WriteFlash(m_selectedRow, kMasterColDate, date.date);
    Pause(kFlashSeconds);
    PanelOf(Panel::Date)->hide();
    m_session.unsavedEdits = true;
}

void RegistrationScreen::DoubleClickFrequency(QListWidgetItem* item)
{
    SetSelectedText(item->text().toStdString());
    m_session.unsavedEdits = true;
}

// Takes the first selected item. With nothing selected it writes an empty text, which clears the
// frequency cell, unlike ConfirmName, which skips a blank.
void RegistrationScreen::ConfirmFrequency()
{
    const QList<QListWidgetItem*> selected = m_frequencyList->selectedItems();
    if (m_selectedRow > 0) {
        WriteFlash(m_selectedRow, kMasterColFrequency,
            selected.isEmpty() ? std::string() : selected.front()->text().toStdString());
    }
    Pause(kFlashSeconds);
    PanelOf(Panel::Frequency)->hide();
    m_session.unsavedEdits = true;
}

} // namespace memoran
