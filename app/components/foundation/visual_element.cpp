/*
 * Attaches identity to widgets by parenting small tag objects to them, so a tag is found among its
 * host's direct children and dies with the host. The mark and set functions create a tag, may give
 * the host an object name, and for elements and semantics replace a plain accessibility node.
 * Later changes go through a tag's update, which sends an accessibility event and a signal when
 * its comparison finds a change that matters. The searches walk the widget tree and match the
 * object name as well as the tags.
 */
#include "app/components/foundation/visual_element.h"

#include "app/components/foundation/kelmora_accessible.h"
#include "base/errors.h"

#include <QAccessibleEvent>
#include <QWidget>

namespace kelmora::ui {

namespace {

// A node asked for before the widget had anything to say is Qt's plain one; drop it so that the
// next query builds ours.
void dropPlainNode(QWidget* host)
{
    // The query itself creates and caches a node when the host has none, so this call may be the
    // one that builds it.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(host);
    if (node && !dynamic_cast<KelmoraAccessible*>(node))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(node));
}

constexpr char hiddenProperty[] = "kelmoraHiddenFromAccessibility";

template<class Tag>
QList<Tag*> tagsOf(const QWidget* widget)
{
    // Direct children only: a tag deeper down belongs to a nested widget. Children come in the
    // order they were added, which is what makes the first tag the outermost.
    return widget ? widget->findChildren<Tag*>(QString(), Qt::FindDirectChildrenOnly) : QList<Tag*>();
}

// The first name stays. Later tags leave it alone, which is why names() also looks at the tags
// themselves.
void nameAfter(QWidget* host, const QString& name)
{
    if (host->objectName().isEmpty())
        host->setObjectName(name);
}

void announceIdentityChange(QWidget* host)
{
    QAccessibleEvent event(host, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

bool names(const QWidget* widget, const QString& id)
{
    if (widget->objectName() == id)
        return true;
    for (const ElementTag* tag : tagsOf<ElementTag>(widget)) {
        if (tag->spec().id == id)
            return true;
    }
    if (const SemanticsTag* semantics = semanticsTagOf(widget); semantics && semantics->spec().identifier == id)
        return true;
    const KeyTag* key = keyTagOf(widget);
    return key && key->key() == id;
}

// Depth first, a widget before its descendants and siblings in child order. Without firstOnly the
// search goes on below a match, so nested widgets sharing an id are all found.
void collect(const QWidget* widget, const QString& id, QList<QWidget*>& found, bool firstOnly)
{
    if (names(widget, id)) {
        found.append(const_cast<QWidget*>(widget));
        if (firstOnly)
            return;
    }
    for (QObject* child : widget->children()) {
        // The children include the tags, which carry ids as object names too; the cast passes over
        // them.
        if (auto* childWidget = qobject_cast<QWidget*>(child)) {
            collect(childWidget, id, found, firstOnly);
            if (firstOnly && !found.isEmpty())
                return;
        }
    }
}

} // namespace

std::optional<QString> VisualElementSpec::publicId() const
{
    if (!exposeSemanticsIdentifier)
        return std::nullopt;
    // A public id that is set but empty still counts as set, so the id does not replace it.
    return semanticPublicId.value_or(id);
}

ElementTag::ElementTag(VisualElementSpec spec, QWidget* host)
    : QObject(host)
    , spec_(std::move(spec))
{
    setObjectName(spec_.id);
}

QWidget* ElementTag::host() const
{
    // The cast relies on the constructor taking only a widget as parent; a tag must not be moved
    // under another kind of object.
    return static_cast<QWidget*>(parent());
}

void ElementTag::update(VisualElementSpec spec)
{
    // Compared before spec_ is overwritten. A new id behind an unchanged semanticPublicId is no
    // identity change, and a new role or measurement size is stored silently.
    const bool identityChanged
        = spec.publicId() != spec_.publicId() || spec.explicitSemanticChildren != spec_.explicitSemanticChildren;
    spec_ = std::move(spec);
    setObjectName(spec_.id);
    if (identityChanged) {
        // The new spec is already in place here, so a listener that reads it back sees the new
        // values.
        announceIdentityChange(host());
        Q_EMIT accessibilityChanged();
    }
}

PaintOwnerTag::PaintOwnerTag(QString visualPartId, QList<std::pair<VisualPaintAspect, QColor>> colors, QWidget* host)
    : QObject(host)
    , visualPartId_(std::move(visualPartId))
    , colors_(std::move(colors))
{
}

QWidget* PaintOwnerTag::host() const
{
    return static_cast<QWidget*>(parent());
}

SemanticsTag::SemanticsTag(SemanticsSpec spec, QWidget* host)
    : QObject(host)
    , spec_(std::move(spec))
{
    setObjectName(spec_.identifier.value_or(QString()));
}

QWidget* SemanticsTag::host() const
{
    return static_cast<QWidget*>(parent());
}

void SemanticsTag::update(SemanticsSpec spec)
{
    if (spec == spec_)
        return;
    spec_ = std::move(spec);
    setObjectName(spec_.identifier.value_or(QString()));
    // The same NameChanged event goes out whichever field differs, be it the label, the value or
    // the checked state.
    announceIdentityChange(host());
    Q_EMIT accessibilityChanged();
}

KeyTag::KeyTag(QString key, QWidget* host)
    : QObject(host)
    , key_(std::move(key))
{
    setObjectName(key_);
}

QString materialComponentRole(MaterialComponent component)
{
    switch (component) {
    case MaterialComponent::actionButton:
        return QStringLiteral("button");
    case MaterialComponent::surfaceCard:
        return QStringLiteral("card");
    case MaterialComponent::choiceTag:
        return QStringLiteral("tag");
    }
    // Reached only by a value outside the enumerators, which gets an empty role.
    return {};
}

ElementTag* markElement(QWidget* host, VisualElementSpec spec)
{
    // Asked before the tag is created, since the new tag becomes a child at once and would count
    // itself.
    const bool outermost = elementTagsOf(host).isEmpty();
    auto* tag = new ElementTag(std::move(spec), host);
    if (outermost)
        nameAfter(host, tag->spec().id);
    // Comes after the tag is attached, because the query inside may build a node straight away.
    dropPlainNode(host);
    return tag;
}

ElementTag* markVisualElement(QWidget* host, const QString& role, const ElementKey& key)
{
    const auto* text = std::get_if<QString>(&key);
    if (!text)
        return nullptr;
    VisualElementSpec spec;
    spec.id = *text;
    spec.role = role;
    spec.semanticPublicId = *text;
    return markElement(host, std::move(spec));
}

VisualElementSpec sharedMaterialElementSpec(MaterialComponent component, const QString& publicKey,
                                            std::optional<QString> semanticPublicId, bool exposeSemanticsIdentifier)
{
    // For actionButton with key "save" and no semanticPublicId this gives id "actionButton:save",
    // role "button" and public id "save". With semanticPublicId "save-top" both ids are
    // "save-top".
    VisualElementSpec spec;
    spec.id = semanticPublicId.value_or(memberName(component) + u':' + publicKey);
    spec.role = materialComponentRole(component);
    spec.semanticPublicId = semanticPublicId.value_or(publicKey);
    spec.exposeSemanticsIdentifier = exposeSemanticsIdentifier;
    return spec;
}

ElementTag* markSharedMaterialComponent(QWidget* host, MaterialComponent component, const QString& publicKey,
                                        std::optional<QString> semanticPublicId)
{
    if (publicKey.isEmpty())
        throw ArgumentError(QStringLiteral("publicKey"),
                            QStringLiteral("shared material component requires an existing string public key"),
                            publicKey);
    return markElement(host, sharedMaterialElementSpec(component, publicKey, std::move(semanticPublicId), true));
}

PaintOwnerTag* markPaintOwner(QWidget* host, const QString& visualPartId,
                              QList<std::pair<VisualPaintAspect, QColor>> colors)
{
    return new PaintOwnerTag(visualPartId, std::move(colors), host);
}

SemanticsTag* setSemantics(QWidget* host, SemanticsSpec spec)
{
    // Updating in place keeps the press and text actions set on the tag, its signal connections
    // and pointers others hold to it.
    if (SemanticsTag* existing = semanticsTagOf(host)) {
        existing->update(std::move(spec));
        return existing;
    }
    auto* tag = new SemanticsTag(std::move(spec), host);
    if (tag->spec().identifier)
        nameAfter(host, *tag->spec().identifier);
    dropPlainNode(host);
    return tag;
}

KeyTag* setKey(QWidget* host, const QString& key)
{
    // The old tag must go first: keyTagOf takes the first one found, so it would hide the new key.
    // Pointers to the old tag are invalid afterwards.
    delete keyTagOf(host);
    auto* tag = new KeyTag(key, host);
    if (elementTagsOf(host).isEmpty())
        nameAfter(host, key);
    return tag;
}

void hideFromAccessibility(QWidget* widget)
{
    widget->setProperty(hiddenProperty, true);
}

void showToAccessibility(QWidget* widget)
{
    widget->setProperty(hiddenProperty, false);
}

bool isHiddenFromAccessibility(const QWidget* widget)
{
    // A widget never marked has no such property; the invalid variant reads as false, so it counts
    // as shown.
    return widget->property(hiddenProperty).toBool();
}

QList<ElementTag*> elementTagsOf(const QWidget* widget)
{
    return tagsOf<ElementTag>(widget);
}

QList<PaintOwnerTag*> paintOwnerTagsOf(const QWidget* widget)
{
    return tagsOf<PaintOwnerTag>(widget);
}

SemanticsTag* semanticsTagOf(const QWidget* widget)
{
    const QList<SemanticsTag*> tags = tagsOf<SemanticsTag>(widget);
    return tags.isEmpty() ? nullptr : tags.first();
}

KeyTag* keyTagOf(const QWidget* widget)
{
    const QList<KeyTag*> tags = tagsOf<KeyTag>(widget);
    return tags.isEmpty() ? nullptr : tags.first();
}

std::optional<QString> accessibilityIdentifierOf(const QWidget* widget)
{
    if (const SemanticsTag* semantics = semanticsTagOf(widget); semantics && semantics->spec().identifier)
        return semantics->spec().identifier;
    // An element that does not expose its id is passed over, and the next one inward is asked.
    for (const ElementTag* tag : elementTagsOf(widget)) {
        if (std::optional<QString> publicId = tag->spec().publicId())
            return publicId;
    }
    return std::nullopt;
}

QWidget* find(const QWidget* root, const QString& id)
{
    QList<QWidget*> found;
    if (root)
        collect(root, id, found, true);
    // Gives a null pointer when the list is empty.
    return found.value(0);
}

QList<QWidget*> findAll(const QWidget* root, const QString& id)
{
    QList<QWidget*> found;
    if (root)
        collect(root, id, found, false);
    return found;
}

} // namespace kelmora::ui
