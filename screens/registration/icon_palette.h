#pragma once

#include "ui/picture_store.h"

#include <QWidget>

#include <array>

class QLabel;

namespace memoran {

// The white box of the 20 icons, 5 rows of 4; a double click on an icon
// picks it for the selected row.
class IconPalette : public QWidget
{
    Q_OBJECT
public:
    explicit IconPalette(QWidget* parent);

    // Places the icons; their pictures are drawn at their size once the
    // palette is first shown (a start-up that never opens the registration
    // screen renders none of them).
    void PlaceIcons();
    QLabel* Icon(int n) const { return m_icons.at(std::size_t(n - 1)); }

signals:
    void iconPicked(int n);
    void hintRequested(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void DrawIcons();

    std::array<QLabel*, PictureStore::kIconCount> m_icons {};
    bool m_placed = false;
    bool m_drawn = false;
};

} // namespace memoran
