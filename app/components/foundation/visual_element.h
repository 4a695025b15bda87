#pragma once

#include "base/enum_names.h"

#include <QAccessible>
#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

class QWidget;

namespace kelmora::ui {

enum class VisualPaintAspect { surface, border, foreground, glyph };

// A stable public id and role of a part of the interface (for accessibility, automated runs and
// the frame capture).
struct VisualElementSpec {
    QString id;
    QString role;
    std::optional<QString> semanticPublicId{};
    std::optional<QSizeF> measurementSize{};
    bool exposeSemanticsIdentifier = true;
    bool explicitSemanticChildren = false;
    QList<VisualPaintAspect> paintNotApplicable{};
    QList<VisualPaintAspect> ancestorPaintAspects{};

    bool operator==(const VisualElementSpec&) const = default;
    // The accessibility identifier: the public id (else the id) when exposed.
    std::optional<QString> publicId() const;
};

// One element on its host widget; a widget may carry several, outermost first.
class ElementTag : public QObject {
    Q_OBJECT

public:
    ElementTag(VisualElementSpec spec, QWidget* host);
    const VisualElementSpec& spec() const noexcept { return spec_; }
    QWidget* host() const;
    // Takes a new spec; accessibility hears of it only when the public id or the flag changed.
    void update(VisualElementSpec spec);

Q_SIGNALS:
    // Sent with the accessibility update.
    void accessibilityChanged();

private:
    VisualElementSpec spec_;
};

// Declares the colours a painted part of the enclosing element uses.
class PaintOwnerTag : public QObject {
    Q_OBJECT

public:
    PaintOwnerTag(QString visualPartId, QList<std::pair<VisualPaintAspect, QColor>> colors, QWidget* host);
    const QString& visualPartId() const noexcept { return visualPartId_; }
    const QList<std::pair<VisualPaintAspect, QColor>>& colors() const noexcept { return colors_; }
    const QStringList& collectionPartIds() const noexcept { return collectionPartIds_; }
    void setCollectionPartIds(QStringList ids) { collectionPartIds_ = std::move(ids); }
    QWidget* host() const;

private:
    QString visualPartId_;
    QList<std::pair<VisualPaintAspect, QColor>> colors_{};
    QStringList collectionPartIds_{};
};

enum class SemanticsRole { none, button, text, radio, checkbox, menu, status, live, image, group };

// What an accessibility node says about its host.
struct SemanticsSpec {
    std::optional<QString> identifier{};
    std::optional<QString> label{};
    std::optional<QString> value{};
    // What tells the node apart from others with the same label.
    std::optional<QString> description{};
    SemanticsRole role = SemanticsRole::none;
    bool container = false;
    // The node stands for its whole subtree: no children of its own.
    bool excludeChildren = false;
    bool enabled = true;
    std::optional<bool> checked{};
    std::optional<bool> selected{};
    // Present on a control that opens or unfolds something.
    std::optional<bool> expanded{};

    bool operator==(const SemanticsSpec&) const = default;
};

class SemanticsTag : public QObject {
    Q_OBJECT

public:
    SemanticsTag(SemanticsSpec spec, QWidget* host);
    const SemanticsSpec& spec() const noexcept { return spec_; }
    QWidget* host() const;
    // Takes a new spec; accessibility hears of it only when something changed.
    void update(SemanticsSpec spec);

    // Where a "Press" from accessibility goes; buttons click by themselves.
    void setPressAction(std::function<void()> press) { press_ = std::move(press); }
    const std::function<void()>& pressAction() const noexcept { return press_; }
    // Where accessibility's new value of an editable text goes; none keeps the value read-only.
    void setSetTextAction(std::function<void(const QString&)> setText) { setText_ = std::move(setText); }
    const std::function<void(const QString&)>& setTextAction() const noexcept { return setText_; }

Q_SIGNALS:
    void accessibilityChanged();

private:
    SemanticsSpec spec_;
    std::function<void()> press_;
    std::function<void(const QString&)> setText_;
};

// A string key of a widget (what identifies a shown text or a keyed subtree).
class KeyTag : public QObject {
    Q_OBJECT

public:
    KeyTag(QString key, QWidget* host);
    const QString& key() const noexcept { return key_; }

private:
    QString key_;
};

// A key: a string (marks) or any other value (does not mark).
using ElementKey = std::variant<std::monostate, QString, qint64>;

enum class MaterialComponent { actionButton, surfaceCard, choiceTag };
QString materialComponentRole(MaterialComponent component);

// Adds an element to the widget (after those it has); names the widget after the outermost
// element when it has no name. Returns the tag.
ElementTag* markElement(QWidget* host, VisualElementSpec spec);
// Marks with id and public id = the key's string (an empty string too); any other key marks
// nothing and returns nullptr.
ElementTag* markVisualElement(QWidget* host, const QString& role, const ElementKey& key);
// The element of a shared material component: id = semanticPublicId, else "<component>:<key>";
// public id = semanticPublicId, else the key. An empty key throws ArgumentError("publicKey")
// before the widget is touched.
ElementTag* markSharedMaterialComponent(QWidget* host, MaterialComponent component, const QString& publicKey,
                                        std::optional<QString> semanticPublicId = std::nullopt);
VisualElementSpec sharedMaterialElementSpec(MaterialComponent component, const QString& publicKey,
                                            std::optional<QString> semanticPublicId, bool exposeSemanticsIdentifier);

PaintOwnerTag* markPaintOwner(QWidget* host, const QString& visualPartId,
                              QList<std::pair<VisualPaintAspect, QColor>> colors);
// Creates or updates the widget's accessibility node.
SemanticsTag* setSemantics(QWidget* host, SemanticsSpec spec);
KeyTag* setKey(QWidget* host, const QString& key);
// Keeps the widget out of accessibility (its parent's node skips it).
void hideFromAccessibility(QWidget* widget);
// Undoes hideFromAccessibility.
void showToAccessibility(QWidget* widget);
bool isHiddenFromAccessibility(const QWidget* widget);

QList<ElementTag*> elementTagsOf(const QWidget* widget);
QList<PaintOwnerTag*> paintOwnerTagsOf(const QWidget* widget);
SemanticsTag* semanticsTagOf(const QWidget* widget);
KeyTag* keyTagOf(const QWidget* widget);

// The accessibility identifier of the widget: its node's identifier, else the public id of its
// outermost exposed element.
std::optional<QString> accessibilityIdentifierOf(const QWidget* widget);

// The widget under root (root included) named by an object name, element id, semantics
// identifier or key; nullptr when there is none.
QWidget* find(const QWidget* root, const QString& id);
QList<QWidget*> findAll(const QWidget* root, const QString& id);

} // namespace kelmora::ui

namespace kelmora {

template<>
struct EnumNames<ui::VisualPaintAspect> {
    static constexpr std::string_view type = "VisualPaintAspect";
    static constexpr std::array<std::string_view, 4> members{"surface", "border", "foreground", "glyph"};
};

template<>
struct EnumNames<ui::MaterialComponent> {
    static constexpr std::string_view type = "MaterialComponent";
    static constexpr std::array<std::string_view, 3> members{"actionButton", "surfaceCard", "choiceTag"};
};

} // namespace kelmora
