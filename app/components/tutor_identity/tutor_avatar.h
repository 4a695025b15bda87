#pragma once

#include "app/components/foundation/decorated_box.h"
#include "app/components/tutor_identity/tutor_portrait.h"

#include <QImage>

namespace kelmora {

struct Tutor;

// The circular portrait of a tutor, cover-cropped to size x size.
class TutorAvatar : public QWidget {
    Q_OBJECT

public:
    TutorAvatar(const Tutor& tutor, double size, QWidget* parent = nullptr);
    void setTutor(const Tutor& tutor);
    const QString& assetPath() const noexcept { return assetPath_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString assetPath_{};
    QString initial_{};
    QImage cached_;
};

struct ArchAvatarColors {
    QColor border{};
    QColor ring{};
    bool operator==(const ArchAvatarColors&) const = default;
};

// The arch's border and ring blended from their own colour towards its brightened form by
// the highlight (0..1).
ArchAvatarColors archAvatarColors(double highlight);

// The arched portrait frame of the tutor selection tiles: 126 x 154, radius 63 at the top, a
// 3-unit gold border, a drop shadow and a ring; the portrait inside at 120 x 148.
class TutorArchAvatar : public ui::DecoratedBox {
    Q_OBJECT

public:
    struct Props {
        QString assetPath;
        // Drawn when the portrait is missing.
        QString initial;
        std::optional<QString> avatarKey{};
        double highlight = 0;
    };

    explicit TutorArchAvatar(const Props& props, QWidget* parent = nullptr);
    void apply(const Props& props);

    // The portrait as this frame draws it, for warming a portrait library up.
    static PortraitRequest portraitRequest(const Props& props, double devicePixelRatio);

protected:
    void paintContent(QPainter& painter) override;

private:
    Props props_;
    QImage portrait_;
};

} // namespace kelmora
