#include "app/components/tutor_identity/tutor_identity_block.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/tutor_identity/tutor_avatar.h"
#include "app/texts/tutor_texts.h"
#include "base/detached_task.h"

#include <QBoxLayout>
#include <QPainter>

#include <algorithm>

namespace kelmora {

namespace {

constexpr int sidePadding = 48;
constexpr int narrowSidePadding = 16;
constexpr int leastHeight = 75;
constexpr int trailingGap = 12;
constexpr int avatarSide = 42;
constexpr int avatarGap = 12;
constexpr int belowGap = 10;

void mark(QWidget* host, const QString& id, const QString& role, std::optional<QString> publicId = std::nullopt)
{
    for (ui::ElementTag* tag : ui::elementTagsOf(host))
        delete tag;
    ui::markElement(host, {.id = id, .role = role, .semanticPublicId = std::move(publicId)});
    host->setObjectName(id);
}

void rekey(QWidget* host, const QString& key)
{
    delete ui::keyTagOf(host);
    ui::setKey(host, key);
}

} // namespace

TutorIdentityBlock::TutorIdentityBlock(const TutorIdentityProps& props, QWidget* parent)
    : QWidget(parent)
    , avatar_(new TutorAvatar(props.tutor, avatarSide))
    , avatarElement_(new QWidget)
    , column_(new QWidget)
    , columnLayout_(new QVBoxLayout(column_))
    , outer_(new QVBoxLayout(this))
    , row_(new QHBoxLayout)
    , name_(new ui::TextView(column_))
    , description_(new ui::TextView(column_))
{
    auto* avatarBox = new QHBoxLayout(avatarElement_);
    avatarBox->setContentsMargins(0, 0, 0, 0);
    avatarBox->addWidget(avatar_);
    outer_->setContentsMargins(sidePadding, 0, sidePadding, 0);
    outer_->setSpacing(0);
    outer_->addLayout(row_, 1);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    row_->addWidget(avatarElement_, 0, Qt::AlignVCenter);
    row_->addSpacing(avatarGap);
    row_->addWidget(column_, 1, Qt::AlignVCenter);
    columnLayout_->setContentsMargins(0, 0, 0, 0);
    columnLayout_->setSpacing(0);
    columnLayout_->addWidget(name_);
    columnLayout_->addWidget(description_);
    setMinimumHeight(leastHeight);
    apply(props);
}

void TutorIdentityBlock::apply(const TutorIdentityProps& props)
{
    props_ = props;
    rekey(this, props.blockKey);
    avatar_->setTutor(props.tutor);
    mark(avatarElement_, props.avatarId, QStringLiteral("avatar"));

    const TutorTexts texts = TutorTexts::of(this);
    name_->setTextStyle(ui::inSans(this, TextStyles::identityName()));
    name_->setText(texts.name(props.tutor.id, props.tutor.name));
    rekey(name_, props.nameId);
    mark(name_, props.nameId, QStringLiteral("text"));

    description_->setTextStyle(ui::inSans(this, TextStyles::identityDescription()));
    const int descriptionLines = props.oneLineDescription ? 1 : props.showStyle ? 2 : 4;
    description_->setOptions({.overflow = ui::TextOverflow::ellipsis, .maxLines = descriptionLines});
    description_->setText(props.showStyle ? texts.style(props.tutor.id) : texts.perspective(props.tutor.id));
    markMeta();
    update();
}

void TutorIdentityBlock::markMeta()
{
    QWidget* meta = meta_ ? meta_.data() : description_;
    if (meta_) {
        for (ui::ElementTag* tag : ui::elementTagsOf(description_))
            delete tag;
        delete ui::keyTagOf(description_);
        description_->setObjectName(QString());
    } else {
        rekey(description_, props_.metaId);
    }
    mark(meta, props_.metaId, QStringLiteral("text"), props_.metaSemanticId);
}

void TutorIdentityBlock::setMeta(QWidget* meta)
{
    delete meta_;
    meta_ = meta;
    description_->setVisible(!meta);
    if (meta) {
        meta->setParent(column_);
        columnLayout_->addWidget(meta, 0, Qt::AlignLeft);
        meta->show();
    }
    markMeta();
}

void TutorIdentityBlock::setTrailing(QWidget* trailing)
{
    if (trailing_) {
        if (trailingBelow_) {
            outer_->removeWidget(trailing_);
        } else {
            row_->removeWidget(trailing_);
            delete row_->takeAt(row_->count() - 1); // its gap
        }
        delete trailing_;
    }
    trailing_ = trailing;
    trailingBelow_ = false;
    if (trailing) {
        trailing->setParent(this);
        row_->addSpacing(trailingGap);
        row_->addWidget(trailing, 0, Qt::AlignVCenter);
        trailing->show();
    }
    arrange();
}

void TutorIdentityBlock::resizeEvent(QResizeEvent*)
{
    arrange();
}

void TutorIdentityBlock::arrange()
{
    const bool narrow = width() < Breakpoints::narrowBelow;
    if (narrow != narrow_) {
        narrow_ = narrow;
        const int side = narrow ? narrowSidePadding : sidePadding;
        outer_->setContentsMargins(side, 0, side, trailingBelow_ ? belowGap : 0);
    }
    if (!trailing_)
        return;
    const int side = narrow_ ? narrowSidePadding : sidePadding;
    const int textRoom = width() - 2 * side - avatarSide - avatarGap - trailingGap - trailing_->sizeHint().width();
    const bool below = textRoom < std::min(nameRoom, name_->sizeHint().width());
    if (below == trailingBelow_)
        return;
    trailingBelow_ = below;
    if (below) {
        row_->removeWidget(trailing_);
        delete row_->takeAt(row_->count() - 1); // its gap
        outer_->addWidget(trailing_);
    } else {
        outer_->removeWidget(trailing_);
        row_->addSpacing(trailingGap);
        row_->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
    outer_->setContentsMargins(side, 0, side, below ? belowGap : 0);
}

void TutorIdentityBlock::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("tutor_identity_block.paint"), [&] {
        QPainter painter(this);
        painter.fillRect(QRectF(0, height() - 1, width(), 1), DesignTokens::color(Palette::hairline));
    });
}

} // namespace kelmora
