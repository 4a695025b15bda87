/*
 * Walks a window's shown widgets depth first and treats each one as a chain of steps, so that
 * several tags on one widget behave like nested views. Steps with an identity are recorded with
 * their rectangles, label and paint. The parent key, the enclosing element and the paint owners
 * above travel down as arguments, while finished entries are kept in the walk, where a later step
 * can find them by key. For each recorded step, separate descents gather its texts and its paint
 * owners; the owners become candidates, are merged into collections where one asks for it, and are
 * then summed up per part.
 */
#include "app/shell/keyed_element_geometry.h"

#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "base/errors.h"
#include "base/text.h"

#include <QColor>
#include <QHash>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

namespace kelmora {

namespace {

using ui::ElementTag;
using ui::PaintOwnerTag;
using ui::VisualPaintAspect;

const QString candidateSource = QStringLiteral("qt_widget_tree.paint_owner_tag");
const QString collectionSource = QStringLiteral("qt_widget_tree.paint_owner_collection");
// The order here is also the order of the aspects listed in paint_visual_parts.
const QList<VisualPaintAspect> allAspects{VisualPaintAspect::surface, VisualPaintAspect::border,
                                          VisualPaintAspect::foreground, VisualPaintAspect::glyph};

// One step of a widget's chain: its accessibility node, key, elements and paint owners wrap
// the widget itself, in that order, as nested views did.
struct Node {
    enum class Kind { semantics, key, element, paintOwner, widget };
    const QWidget* widget = nullptr;
    Kind kind = Kind::widget;
    // Null for the widget step. The kind decides which tag class the pointer is cast to, so the
    // two must be set together.
    const QObject* tag = nullptr;
    int index = 0; // position in the widget's chain

    const ElementTag* element() const { return kind == Kind::element ? static_cast<const ElementTag*>(tag) : nullptr; }
    const PaintOwnerTag* owner() const
    {
        return kind == Kind::paintOwner ? static_cast<const PaintOwnerTag*>(tag) : nullptr;
    }
};

// The widget step is added unconditionally and last, so a chain is never empty and position 0 is
// valid. A widget with a key and two elements gives key 0, element 1, element 2, widget 3.
std::vector<Node> chainOf(const QWidget* widget)
{
    std::vector<Node> chain;
    const auto add = [&](Node::Kind kind, const QObject* tag) {
        chain.push_back({widget, kind, tag, int(chain.size())});
    };
    if (const ui::SemanticsTag* semantics = ui::semanticsTagOf(widget))
        add(Node::Kind::semantics, semantics);
    if (const ui::KeyTag* key = ui::keyTagOf(widget))
        add(Node::Kind::key, key);
    for (const ElementTag* element : ui::elementTagsOf(widget))
        add(Node::Kind::element, element);
    for (const PaintOwnerTag* owner : ui::paintOwnerTagsOf(widget))
        add(Node::Kind::paintOwner, owner);
    add(Node::Kind::widget, nullptr);
    return chain;
}

// isHidden asks for the child's own state, so a child that is merely inside an unshown parent
// still counts. Child windows such as dialogs are left out because they have their own coordinate
// space. Qt reorders children on raise and lower, so the walk order follows the stacking.
QList<const QWidget*> shownChildWidgets(const QWidget* widget)
{
    QList<const QWidget*> children;
    for (const QObject* child : widget->children()) {
        const auto* childWidget = qobject_cast<const QWidget*>(child);
        if (childWidget && !childWidget->isHidden() && !childWidget->isWindow())
            children.append(childWidget);
    }
    return children;
}

// Cuts the namespaces off the meta-object's name: "a::b::Page" has its last colons at 4 and is cut
// from 6, giving "Page". A class without Q_OBJECT reports its nearest base that has it.
QString typeName(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

// Both are in window coordinates; painted is layout after clipping and may be empty.
struct CapturedRect {
    QRectF layout;
    QRectF painted;
};

class GeometryWalk {
public:
    explicit GeometryWalk(const QWidget* window)
        : window_(window)
    {
    }

    // parentKey is the nearest element id or key above, semanticParent the nearest element id
    // alone, and owners the paint owners met since that element, outermost first.
    void visitWidget(const QWidget* widget, const std::optional<QString>& parentKey,
                     const std::optional<QString>& semanticParent, const QList<Node>& owners)
    {
        const std::vector<Node> chain = chainOf(widget);
        visit(chain, 0, parentKey, semanticParent, owners);
    }

    engine::ChannelMap result() const
    {
        engine::ChannelMap map;
        for (const QString& key : order_)
            map.insert(key, entries_.value(key));
        return map;
    }

private:
    // Handles one step, then recurses to the next step of the same widget; the child widgets are
    // entered from the last step. A key on a widget therefore becomes the parent key of an element
    // on that same widget.
    void visit(const std::vector<Node>& chain, size_t position, const std::optional<QString>& parentKey,
               const std::optional<QString>& semanticParent, const QList<Node>& owners)
    {
        const Node& node = chain[position];
        const ElementTag* marked = node.element();
        std::optional<QString> semanticsId;
        if (node.kind == Node::Kind::semantics)
            semanticsId = static_cast<const ui::SemanticsTag*>(node.tag)->spec().identifier;
        std::optional<QString> ownKey;
        if (marked)
            ownKey = marked->spec().id;
        else if (node.kind == Node::Kind::key)
            ownKey = static_cast<const ui::KeyTag*>(node.tag)->key();
        // The accessibility identifier names an entry but is not passed down as a parent key,
        // since childParentKey looks at ownKey alone.
        const std::optional<QString> entryKey = ownKey ? ownKey : semanticsId;

        bool skip = false;
        // Decides what happens when a key or identifier is already recorded. An entry with a
        // public id is left as it is; one without gets the identifier as its public id, or is
        // recorded anew if this step is a plain key. With identifier "a" and key "a" on one
        // widget, the identifier step records the entry and the key step is skipped. Elements
        // bypass this and replace an earlier entry of the same name.
        if (entryKey && !marked && entries_.contains(*entryKey)) {
            engine::ChannelMap existing = entries_.value(*entryKey);
            const QString publicId = existing.value(QStringLiteral("semantic_public_id")).toString();
            if (semanticsId && publicId.isEmpty()) {
                existing.insert(QStringLiteral("semantic_public_id"), *semanticsId);
                entries_.insert(*entryKey, existing);
            }
            skip = !entries_.value(*entryKey).value(QStringLiteral("semantic_public_id")).toString().isEmpty();
        }
        if (entryKey && !skip)
            record(chain, position, *entryKey, semanticsId, parentKey, semanticParent, owners);

        // An element starts an empty list, so paint owners outside it are not offered to elements
        // nested inside it. Owners on the element's own widget come later in the chain and are
        // collected afresh for what lies below.
        QList<Node> childOwners;
        if (!marked) {
            childOwners = owners;
            if (node.owner())
                childOwners.append(node);
        }
        const std::optional<QString> childParentKey = ownKey ? ownKey : parentKey;
        const std::optional<QString> childSemanticParent
            = marked ? std::optional<QString>(marked->spec().id) : semanticParent;
        // Child widgets must wait for the last step, or they would be visited once for every tag
        // on their parent.
        if (position + 1 < chain.size()) {
            visit(chain, position + 1, childParentKey, childSemanticParent, childOwners);
            return;
        }
        for (const QWidget* child : shownChildWidgets(node.widget))
            visitWidget(child, childParentKey, childSemanticParent, childOwners);
    }

    // mapTo needs window_ to be an ancestor of the widget, or the widget itself, which holds
    // because the walk starts at the window's children and does not enter other windows.
    std::optional<CapturedRect> boxOf(const QWidget* widget) const
    {
        if (widget->size().isEmpty())
            return std::nullopt;
        const QRectF layout(QPointF(widget->mapTo(window_, QPoint())), QSizeF(widget->size()));
        return CapturedRect{layout, clipped(widget, layout)};
    }

    // The rectangle cut by every ancestor's rect on the way up (widgets clip their children).
    QRectF clipped(const QWidget* widget, const QRectF& rect) const
    {
        // A widget at x 90 and 40 wide, inside a parent from 0 to 100, keeps a width of 10. The
        // window's own rectangle is applied too before the loop ends.
        QRectF visible = rect;
        for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            const QRectF clip(QPointF(ancestor->mapTo(window_, QPoint())), QSizeF(ancestor->size()));
            visible = visible.intersected(clip);
            if (visible.isEmpty() || ancestor == window_)
                break;
        }
        return visible;
    }

    // Searches depth first: a child's whole subtree is tried before its next sibling, so the
    // result is the first sized widget in walk order, not the largest or the nearest one.
    const QWidget* firstSizedDescendant(const QWidget* widget) const
    {
        for (const QWidget* child : shownChildWidgets(widget)) {
            if (!child->size().isEmpty())
                return child;
            if (const QWidget* found = firstSizedDescendant(child))
                return found;
        }
        return nullptr;
    }

    // Stores the entry for one step, or returns without storing when there is no rectangle to
    // report.
    void record(const std::vector<Node>& chain, size_t position, const QString& key,
                const std::optional<QString>& semanticsId, const std::optional<QString>& parentKey,
                const std::optional<QString>& semanticParent, const QList<Node>& owners)
    {
        const Node& node = chain[position];
        const ElementTag* marked = node.element();
        const QWidget* boxWidget = node.widget;
        // An element on an empty widget borrows the rectangle of its first sized descendant. A key
        // or identifier on an empty widget gets no entry.
        if (boxWidget->size().isEmpty()) {
            if (!marked)
                return;
            boxWidget = firstSizedDescendant(node.widget);
            if (!boxWidget)
                return;
        }
        const std::optional<CapturedRect> box = boxOf(boxWidget);
        if (!box)
            return;
        // An element that is clipped away entirely, for example scrolled out of view, stays in the
        // map with its layout rectangle as its paint rectangle. Keys and identifiers in that state
        // are dropped just below.
        QRectF painted = box->painted;
        if (marked && painted.isEmpty())
            painted = box->layout;
        if (painted.width() <= 0 || painted.height() <= 0)
            return;

        // A declared measurement size replaces the reported width and height and moves the origin
        // to the layout corner. If a 40 by 20 widget declares 100 by 30, width and height say 100
        // and 30 while layout_width and layout_height still say 40 and 20.
        QRectF reported = painted;
        const bool measured = marked && marked->spec().measurementSize;
        const QSizeF measurement = measured ? *marked->spec().measurementSize : QSizeF();
        if (measured)
            reported = QRectF(box->layout.topLeft(), measurement);

        // Stays empty for a plain key that differs from the enclosing element's id. The empty
        // value matters later: it lets visit complete or replace the entry when the same name
        // turns up again.
        QString publicId;
        if (marked)
            publicId = marked->spec().semanticPublicId.value_or(marked->spec().id);
        else if (semanticsId)
            publicId = *semanticsId;
        else if (semanticParent && key == *semanticParent)
            publicId = key;

        engine::ChannelMap entry;
        entry.insert(QStringLiteral("x"), reported.x());
        entry.insert(QStringLiteral("y"), reported.y());
        entry.insert(QStringLiteral("width"), reported.width());
        entry.insert(QStringLiteral("height"), reported.height());
        entry.insert(QStringLiteral("layout_x"), box->layout.x());
        entry.insert(QStringLiteral("layout_y"), box->layout.y());
        entry.insert(QStringLiteral("layout_width"), box->layout.width());
        entry.insert(QStringLiteral("layout_height"), box->layout.height());
        entry.insert(QStringLiteral("paint_x"), painted.x());
        entry.insert(QStringLiteral("paint_y"), painted.y());
        entry.insert(QStringLiteral("paint_width"), painted.width());
        entry.insert(QStringLiteral("paint_height"), painted.height());
        if (measured) {
            entry.insert(QStringLiteral("measurement_width"), measurement.width());
            entry.insert(QStringLiteral("measurement_height"), measurement.height());
        }
        // Takes the type from the tagged widget even when the rectangle was borrowed from a
        // descendant.
        entry.insert(QStringLiteral("widget_type"), typeName(node.widget));
        entry.insert(QStringLiteral("parent_key"), parentKey.value_or(QString()));
        entry.insert(QStringLiteral("semantic_role"), marked ? marked->spec().role : QString());
        entry.insert(QStringLiteral("semantic_public_id"), publicId);
        entry.insert(QStringLiteral("public_label"), publicLabel(chain, position));
        entry.insert(QStringLiteral("semantic_parent_id"), semanticParent.value_or(QString()));
        // Only an element can ask for paint from above. For keys and identifiers the list is
        // empty, so the owners above them yield no candidates.
        const QList<VisualPaintAspect> inherited
            = marked ? marked->spec().ancestorPaintAspects : QList<VisualPaintAspect>();
        const QList<Candidate> candidates = paintCandidatesFor(chain, position, owners, inherited);
        engine::ChannelList candidateValues;
        for (const Candidate& candidate : candidates)
            candidateValues.append(candidate.value);
        entry.insert(QStringLiteral("paint_candidates"), candidateValues);
        entry.insert(QStringLiteral("paint_visual_parts"), paintVisualPartsFor(candidates));

        // Replacing an entry must not add its key again, so a replaced entry keeps its first
        // place.
        if (!entries_.contains(key))
            order_.append(key);
        entries_.insert(key, entry);
    }

    // Texts a person reads, depth first; labelled or hiding nodes stop the descent.
    QString publicLabel(const std::vector<Node>& chain, size_t position) const
    {
        QStringList texts;
        collectTexts(chain, position, texts);
        QStringList kept;
        // Trimming comes before the duplicate test, so "Save", " Save " and "Now" give "Save Now".
        for (const QString& piece : texts) {
            const QString trimmed = text::trim(piece);
            if (!trimmed.isEmpty() && !kept.contains(trimmed))
                kept.append(trimmed);
        }
        return kept.join(u' ');
    }

    // Starts at the given step, not at the start of the widget's chain. A key or element step
    // therefore does not see the accessibility label of its own widget, which lies earlier in the
    // chain, and reads the texts instead.
    void collectTexts(const std::vector<Node>& chain, size_t position, QStringList& texts) const
    {
        const Node& node = chain[position];
        if (node.kind == Node::Kind::semantics) {
            const ui::SemanticsSpec& spec = static_cast<const ui::SemanticsTag*>(node.tag)->spec();
            // The label is tested before excludeChildren, so a node that has a label and hides its
            // children still contributes the label.
            if (spec.label && !spec.label->isEmpty()) {
                texts.append(*spec.label);
                return;
            }
            if (spec.excludeChildren)
                return;
        }
        if (position + 1 < chain.size()) {
            collectTexts(chain, position + 1, texts);
            return;
        }
        if (const auto* text = qobject_cast<const ui::TextView*>(node.widget))
            texts.append(text->plainText());
        // Added besides the text, not instead of it; a tooltip that repeats the text is dropped as
        // a duplicate in publicLabel.
        if (!text::trim(node.widget->toolTip()).isEmpty())
            texts.append(node.widget->toolTip());
        for (const QWidget* child : shownChildWidgets(node.widget)) {
            const std::vector<Node> childChain = chainOf(child);
            collectTexts(childChain, 0, texts);
        }
    }

    // value is what goes into the entry; the other fields keep the same facts in typed form for
    // comparing, merging and summing up.
    struct Candidate {
        engine::ChannelMap value;
        const PaintOwnerTag* owner = nullptr;
        QString partId;
        QStringList aspects;
        engine::ChannelMap signalsMap;
        QRectF bounds;
        QString widgetType;
        QString nodeRef;
    };

    static engine::ChannelMap boundsValue(const QRectF& rect)
    {
        return {{QStringLiteral("x"), rect.x()},
                {QStringLiteral("y"), rect.y()},
                {QStringLiteral("width"), rect.width()},
                {QStringLiteral("height"), rect.height()}};
    }

    // The node must be a paint owner step, as its owner is used without a null test. Yields
    // nothing when there are no colours or the widget has no visible area.
    std::optional<Candidate> paintCandidate(const Node& ownerNode, const QString& nodeRef, const QString& relation,
                                            const QList<std::pair<VisualPaintAspect, QColor>>& colors) const
    {
        if (colors.isEmpty())
            return std::nullopt;
        const PaintOwnerTag* owner = ownerNode.owner();
        // Checked before the visible area, so a painting owner without a part id throws even while
        // it is clipped away.
        if (owner->visualPartId().isEmpty())
            throw StateError(QStringLiteral("visual_part_id_missing:") + nodeRef);
        const QWidget* measured = ownerNode.widget;
        const std::optional<CapturedRect> box = boxOf(measured);
        if (!box || box->painted.isEmpty())
            return std::nullopt;
        Candidate candidate;
        candidate.owner = owner;
        candidate.partId = owner->visualPartId();
        candidate.bounds = box->painted;
        candidate.widgetType = typeName(measured);
        candidate.nodeRef = nodeRef;
        engine::ChannelList aspects;
        for (const auto& [aspect, color] : colors) {
            candidate.aspects.append(memberName(aspect));
            aspects.append(memberName(aspect));
        }
        // Each aspect gets a signal, also the undeclared ones: an owner with just a surface colour
        // reports surface as painted and the other three as not painted with an empty style. If an
        // aspect is declared twice, the last colour counts.
        for (VisualPaintAspect aspect : allAspects) {
            std::optional<QColor> painted;
            for (const auto& [declared, color] : colors) {
                if (declared == aspect)
                    painted = color;
            }
            engine::ChannelMap signal;
            signal.insert(QStringLiteral("painted"), painted.has_value());
            signal.insert(QStringLiteral("style"),
                          painted ? engine::ChannelMap{{QStringLiteral("color"), colorHex(*painted)}}
                                  : engine::ChannelMap());
            candidate.signalsMap.insert(memberName(aspect), signal);
        }
        candidate.value.insert(QStringLiteral("node_ref"), nodeRef);
        candidate.value.insert(QStringLiteral("visual_part_id"), candidate.partId);
        candidate.value.insert(QStringLiteral("relation"), relation);
        candidate.value.insert(QStringLiteral("bounds"), boundsValue(candidate.bounds));
        candidate.value.insert(QStringLiteral("widget_or_tag"), candidate.widgetType);
        candidate.value.insert(QStringLiteral("source"), candidateSource);
        candidate.value.insert(QStringLiteral("explicit_aspects"), aspects);
        candidate.value.insert(QStringLiteral("signals"), candidate.signalsMap);
        return candidate;
    }

    // Lists ancestors first, outermost first, then the step itself and what lies below. The
    // ancestor number is the place in owners, so numbers can have gaps where an owner contributed
    // nothing.
    QList<Candidate> paintCandidatesFor(const std::vector<Node>& chain, size_t position, const QList<Node>& owners,
                                        const QList<VisualPaintAspect>& inherited) const
    {
        QList<Candidate> candidates;
        for (qsizetype i = 0; i < owners.size(); ++i) {
            QList<std::pair<VisualPaintAspect, QColor>> kept;
            for (const auto& entry : owners[i].owner()->colors()) {
                if (inherited.contains(entry.first))
                    kept.append(entry);
            }
            if (std::optional<Candidate> candidate
                = paintCandidate(owners[i], QStringLiteral("ancestor:%1").arg(i), QStringLiteral("ancestor"), kept))
                candidates.append(*candidate);
        }
        // Shared by reference through the whole descent so that each descendant reference is
        // unique within the entry.
        int counter = 0;
        collectCandidates(chain, position, true, counter, candidates);
        return collapseHomogeneousPaintCollections(candidates);
    }

    void collectCandidates(const std::vector<Node>& chain, size_t position, bool isStart, int& counter,
                           QList<Candidate>& candidates) const
    {
        const Node& node = chain[position];
        // Paint below a nested element belongs to that element's own entry, so the descent ends
        // there.
        if (!isStart && node.element())
            return;
        // Every step below the start takes a number, whether it paints or not. For an element
        // whose widget has one paint owner, the owner is descendant:0, the widget step
        // descendant:1, and the first child's first step descendant:2.
        const QString nodeRef = isStart ? QStringLiteral("self") : QStringLiteral("descendant:%1").arg(counter++);
        if (node.owner()) {
            if (std::optional<Candidate> candidate
                = paintCandidate(node, nodeRef, isStart ? QStringLiteral("self") : QStringLiteral("descendant"),
                                 node.owner()->colors()))
                candidates.append(*candidate);
        }
        if (position + 1 < chain.size()) {
            collectCandidates(chain, position + 1, false, counter, candidates);
            return;
        }
        // A glyph's own paint owners are already collected, as they precede the widget step; its
        // child widgets are not searched.
        if (qobject_cast<const GlyphIcon*>(node.widget))
            return;
        for (const QWidget* child : shownChildWidgets(node.widget)) {
            const std::vector<Node> childChain = chainOf(child);
            collectCandidates(childChain, 0, false, counter, candidates);
        }
    }

    // Counts a widget as its own descendant, which is why the caller compares the hosts
    // separately.
    static bool isDescendantOf(const QWidget* widget, const QWidget* ancestor)
    {
        for (const QWidget* walk = widget; walk; walk = walk->parentWidget()) {
            if (walk == ancestor)
                return true;
        }
        return false;
    }

    // Compares the aspects, in declared order, and their colours. Bounds and widget type may
    // differ.
    static bool sameMembers(const Candidate& first, const Candidate& other)
    {
        if (first.aspects != other.aspects)
            return false;
        for (const QString& aspect : first.aspects) {
            if (!(first.signalsMap.value(aspect).value(QStringLiteral("style"))
                  == other.signalsMap.value(aspect).value(QStringLiteral("style"))))
                return false;
        }
        return true;
    }

    // Replaces the parts an owner names as a collection by one candidate spanning them. Members
    // are looked up among this entry's candidates and must sit on widgets strictly below the
    // owner's, so parts inside nested elements or without visible area do not count. Fewer than
    // two members throw the same error as differing ones.
    static QList<Candidate> collapseHomogeneousPaintCollections(const QList<Candidate>& candidates)
    {
        QList<bool> consumed(candidates.size(), false);
        QList<Candidate> collections;
        for (const Candidate& candidate : candidates) {
            for (const QString& collectionId : candidate.owner->collectionPartIds()) {
                QList<qsizetype> members;
                for (qsizetype i = 0; i < candidates.size(); ++i) {
                    const Candidate& member = candidates[i];
                    if (&member != &candidate && member.partId == collectionId
                        && member.owner->host() != candidate.owner->host()
                        && isDescendantOf(member.owner->host(), candidate.owner->host()))
                        members.append(i);
                }
                bool homogeneous = members.size() >= 2;
                for (qsizetype i = 1; homogeneous && i < members.size(); ++i)
                    homogeneous = sameMembers(candidates[members[0]], candidates[members[i]]);
                if (!homogeneous)
                    throw StateError(QStringLiteral("paint_collection_members_not_homogeneous:") + collectionId);
                const Candidate& first = candidates[members[0]];
                QRectF bounds;
                engine::ChannelList memberValues;
                for (qsizetype index : members) {
                    consumed[index] = true;
                    const Candidate& member = candidates[index];
                    // The union covers the gaps too: members 10 wide at x 0, 20 and 40 give a
                    // width of 50.
                    bounds = bounds.isNull() ? member.bounds : bounds.united(member.bounds);
                    memberValues.append(engine::ChannelMap{{QStringLiteral("node_ref"), member.nodeRef},
                                                           {QStringLiteral("bounds"), boundsValue(member.bounds)},
                                                           {QStringLiteral("widget_or_tag"), member.widgetType}});
                }
                // The copy keeps the first member's aspects, which paintVisualPartsFor reads. Its
                // value is emptied so that the member's own reference and bounds do not carry
                // over.
                Candidate collection = first;
                collection.value = engine::ChannelMap();
                collection.value.insert(QStringLiteral("node_ref"),
                                        QStringLiteral("collection:") + candidate.partId + u':' + collectionId);
                collection.value.insert(QStringLiteral("visual_part_id"), collectionId);
                collection.value.insert(QStringLiteral("identity_method"), QStringLiteral("explicit_collection_part"));
                collection.value.insert(QStringLiteral("aspect_method"), QStringLiteral("explicit_paint_aspects"));
                collection.value.insert(QStringLiteral("relation"), QStringLiteral("descendant"));
                collection.value.insert(QStringLiteral("bounds"), boundsValue(bounds));
                collection.value.insert(QStringLiteral("widget_or_tag"), candidate.widgetType);
                collection.value.insert(QStringLiteral("source"), collectionSource);
                collection.value.insert(QStringLiteral("explicit_aspects"),
                                        first.value.value(QStringLiteral("explicit_aspects")));
                collection.value.insert(QStringLiteral("signals"), first.signalsMap);
                collection.value.insert(QStringLiteral("members"), memberValues);
                collection.partId = collectionId;
                collections.append(collection);
            }
        }
        // Members are dropped only after all collections are built, since a part may be named by
        // more than one owner and the indices must stay valid.
        QList<Candidate> result;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            if (!consumed[i])
                result.append(candidates[i]);
        }
        result.append(collections);
        return result;
    }

    // Merges candidates that share a part id. If one declares glyph and another surface, the part
    // lists surface, then glyph, whatever order they came in.
    static engine::ChannelMap paintVisualPartsFor(const QList<Candidate>& candidates)
    {
        QStringList partOrder;
        QHash<QString, QStringList> aspects;
        for (const Candidate& candidate : candidates) {
            // Must run before the lookup below, which inserts the part and would make it look
            // known.
            if (!aspects.contains(candidate.partId))
                partOrder.append(candidate.partId);
            QStringList& known = aspects[candidate.partId];
            for (const QString& aspect : candidate.aspects) {
                if (!known.contains(aspect))
                    known.append(aspect);
            }
        }
        engine::ChannelMap parts;
        for (const QString& part : partOrder) {
            engine::ChannelList ordered;
            for (VisualPaintAspect aspect : allAspects) {
                if (aspects[part].contains(memberName(aspect)))
                    ordered.append(memberName(aspect));
            }
            parts.insert(part, ordered);
        }
        return parts;
    }

    // Not owned; it must outlive the walk, and all rectangles are relative to it.
    const QWidget* window_;
    QStringList order_;
    QHash<QString, engine::ChannelMap> entries_;
};

} // namespace

// QColor::rgb sets the top byte to opaque, so the mask is needed to keep six digits. Red 10, green
// 160, blue 255 gives "#0aa0ff"; the colour's own alpha is lost.
QString colorHex(const QColor& color)
{
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QChar(u'0'));
}

// The root must not be null. Starting from the window's children takes in overlays beside the
// root, while tags on the window itself yield no entry.
engine::ChannelMap keyedElementGeometry(const QWidget* root)
{
    const QWidget* overlayRoot = root->window();
    GeometryWalk walk(overlayRoot);
    for (const QWidget* child : shownChildWidgets(overlayRoot))
        walk.visitWidget(child, std::nullopt, std::nullopt, {});
    return walk.result();
}

} // namespace kelmora
