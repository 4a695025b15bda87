#pragma once

#include <QWidget>

namespace kelmora::ui {

// Its children (in creation order) at their size hints in a centred wrap.
class CentredWrapRow : public QWidget {
    Q_OBJECT

public:
    CentredWrapRow(int spacing, int runSpacing, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<QWidget*> items() const;
    int place(int width, bool move) const;

    int spacing_;
    int runSpacing_;
};

} // namespace kelmora::ui
