#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QWidget>

class QPainter;

namespace kelmora {

// Paints the dialect's flag on a 24 x 16 grid scaled to the width, corners 2 units on screen.
void paintVariantFlag(QPainter& painter, EnglishDialect dialect, double width);

// The painted flag of a dialect, width x two thirds of it; hidden from accessibility.
class VariantFlag : public QWidget {
    Q_OBJECT

public:
    VariantFlag(EnglishDialect dialect, double width, QWidget* parent = nullptr);
    void setDialect(EnglishDialect dialect);
    EnglishDialect dialect() const noexcept { return dialect_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EnglishDialect dialect_;
    double width_;
};

} // namespace kelmora
