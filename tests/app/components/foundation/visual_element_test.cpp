/*
 * Covers how widgets are tagged with element specs, how those tags and semantics reach the
 * accessibility tree, and how widgets are found again by name. Marking attaches a tag holding a
 * spec; the spec's id serves lookup and the object name, while its public id becomes the
 * accessible identifier when exposed. Semantics add label, value, role, state and a press action.
 * The tests read results through Qt's accessibility interface where possible, so they check what
 * assistive tools receive and not only what was stored.
 */
#include "app/components/foundation/kelmora_accessible.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "base/errors.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/qt_printers.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using ui::ElementKey;

TEST(MarkVisualElement, MarksOnlyStringKeysEmptyOnesToo)
{
    QWidget named;
    // Fatal if no tag was made, because the next line takes the first entry of the tag list.
    ASSERT_NE(ui::markVisualElement(&named, QStringLiteral("text"), ElementKey(QStringLiteral("greeting"))), nullptr);
    const ui::VisualElementSpec& spec = ui::elementTagsOf(&named).front()->spec();
    EXPECT_EQ(spec.id, QStringLiteral("greeting"));
    EXPECT_EQ(spec.semanticPublicId, QStringLiteral("greeting"));
    EXPECT_EQ(spec.role, QStringLiteral("text"));
    EXPECT_EQ(named.objectName(), QStringLiteral("greeting"));

    QWidget empty;
    // An empty string is still a string key and gets a tag. What decides is the kind of key, not
    // its content: the number 7 and the absent key below get none.
    EXPECT_NE(ui::markVisualElement(&empty, QStringLiteral("text"), ElementKey(QString())), nullptr);
    EXPECT_EQ(ui::elementTagsOf(&empty).size(), 1);

    QWidget numeric;
    QWidget none;
    EXPECT_EQ(ui::markVisualElement(&numeric, QStringLiteral("text"), ElementKey(qint64(7))), nullptr);
    EXPECT_EQ(ui::markVisualElement(&none, QStringLiteral("text"), ElementKey()), nullptr);
    EXPECT_TRUE(ui::elementTagsOf(&numeric).isEmpty());
    EXPECT_TRUE(ui::elementTagsOf(&none).isEmpty());
}

TEST(MarkSharedMaterialComponent, AnEmptyKeyFailsBeforeTheWidgetIsTouched)
{
    QWidget widget;
    // The error is caught by hand so that its argument name, message and value can be checked;
    // FAIL covers the case where nothing is thrown.
    try {
        ui::markSharedMaterialComponent(&widget, ui::MaterialComponent::actionButton, QString());
        FAIL() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.argumentName(), QStringLiteral("publicKey"));
        EXPECT_EQ(error.message(), QStringLiteral("shared material component requires an existing string public key"));
        EXPECT_EQ(error.invalidValue(), QString());
    }
    // No tag and no object name: the key is checked before any change, so a failed call leaves the
    // widget as it was.
    EXPECT_TRUE(ui::elementTagsOf(&widget).isEmpty());
    EXPECT_TRUE(widget.objectName().isEmpty());
}

TEST(MarkSharedMaterialComponent, NamesTheComponentAndKeepsTheKeyAsPublicId)
{
    QPushButton button;
    ui::markSharedMaterialComponent(&button, ui::MaterialComponent::actionButton, QStringLiteral("chat-send"));
    const ui::VisualElementSpec& spec = ui::elementTagsOf(&button).front()->spec();
    // The id is the component's name, a colon and the key, which keeps it distinct from other
    // elements using the same key. The accessible identifier is the bare key.
    EXPECT_EQ(spec.id, QStringLiteral("actionButton:chat-send"));
    EXPECT_EQ(spec.role, QStringLiteral("button"));
    EXPECT_EQ(readAccessible(&button).identifier, QStringLiteral("chat-send"));

    // An id passed in replaces both the composed id and the key as public id, so "k" appears in
    // neither.
    const ui::VisualElementSpec card = ui::sharedMaterialElementSpec(
        ui::MaterialComponent::surfaceCard, QStringLiteral("k"), QStringLiteral("given-id"), true);
    EXPECT_EQ(card.id, QStringLiteral("given-id"));
    EXPECT_EQ(card.semanticPublicId, QStringLiteral("given-id"));
    EXPECT_EQ(card.role, QStringLiteral("card"));
    EXPECT_EQ(ui::materialComponentRole(ui::MaterialComponent::choiceTag), QStringLiteral("tag"));
}

TEST(VisualElementAccessibility, AnUnexposedElementAddsNoNode)
{
    QWidget widget;
    ui::VisualElementSpec spec;
    spec.id = QStringLiteral("quiet");
    spec.role = QStringLiteral("card");
    spec.semanticPublicId = QStringLiteral("quiet-public");
    spec.exposeSemanticsIdentifier = false;
    ui::markElement(&widget, spec);
    // The flag wins over a public id that is set: no identifier is reported. Lookup by element id
    // still works, because it does not depend on what is exposed.
    EXPECT_EQ(ui::accessibilityIdentifierOf(&widget), std::nullopt);
    EXPECT_TRUE(readAccessible(&widget).identifier.isEmpty());
    EXPECT_EQ(ui::find(&widget, QStringLiteral("quiet")), &widget);
}

TEST(VisualElementAccessibility, AsksForAnUpdateOnlyWhenThePublicIdOrFlagChanges)
{
    QWidget widget;
    ui::VisualElementSpec spec;
    spec.id = QStringLiteral("card");
    spec.role = QStringLiteral("card");
    ui::ElementTag* tag = ui::markElement(&widget, spec);
    QSignalSpy updates(tag, &ui::ElementTag::accessibilityChanged);
    // The role is not among the fields that trigger an accessibility update, so this change must
    // stay silent. The counts below are running totals, one more for the public id and one more
    // for the children flag.
    spec.role = QStringLiteral("group");
    tag->update(spec);
    EXPECT_EQ(updates.count(), 0);
    spec.semanticPublicId = QStringLiteral("card-public");
    tag->update(spec);
    EXPECT_EQ(updates.count(), 1);
    spec.explicitSemanticChildren = true;
    tag->update(spec);
    EXPECT_EQ(updates.count(), 2);
    EXPECT_EQ(readAccessible(&widget).identifier, QStringLiteral("card-public"));
}

TEST(Semantics, GivesIdentifierLabelValueStatesAndPress)
{
    QWidget row;
    auto* icon = new GlyphIcon({}, &row);
    auto* child = new QWidget(&row);
    int presses = 0;
    ui::SemanticsSpec spec;
    spec.identifier = QStringLiteral("voice-row");
    spec.label = QStringLiteral("Ava");
    spec.value = QStringLiteral("Premium");
    spec.role = ui::SemanticsRole::radio;
    spec.checked = true;
    // The action belongs to the object setSemantics returns. It is run further down through the
    // accessibility action interface, the way an assistive tool would press the row, not by a
    // mouse event.
    ui::setSemantics(&row, spec)->setPressAction([&] { ++presses; });
    const AccessibleReading reading = readAccessible(&row);
    EXPECT_EQ(reading.identifier, QStringLiteral("voice-row"));
    EXPECT_EQ(reading.name, QStringLiteral("Ava"));
    EXPECT_EQ(reading.value, QStringLiteral("Premium"));
    EXPECT_EQ(reading.role, QAccessible::RadioButton);
    EXPECT_TRUE(reading.state.checked);
    // The glyph is skipped; the plain child stays.
    EXPECT_EQ(reading.childCount, 1);
    EXPECT_TRUE(readAccessible(icon).state.invisible);
    QAccessible::queryAccessibleInterface(&row)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);
    (void)child;
}

TEST(Find, FindsByObjectNameElementIdIdentifierOrKey)
{
    QWidget root;
    auto* outer = new QWidget(&root);
    auto* inner = new QWidget(outer);
    auto* keyed = new QWidget(&root);
    auto* labelled = new QWidget(&root);
    ui::VisualElementSpec wrap{QStringLiteral("actionButton:variant-option-US"), QStringLiteral("button")};
    ui::VisualElementSpec node{QStringLiteral("variant-option-US"), QStringLiteral("radio_option")};
    // One widget carries two tags, as when a wrapper and its content share it. Both ids must lead
    // to it, but the object name stays that of the first tag; marking in the other order would
    // change it.
    ui::markElement(inner, wrap);
    ui::markElement(inner, node);
    ui::setKey(keyed, QStringLiteral("centered-screen-content"));
    ui::setSemantics(labelled, {.identifier = QStringLiteral("application-ready")});
    EXPECT_EQ(ui::find(&root, QStringLiteral("actionButton:variant-option-US")), inner);
    EXPECT_EQ(ui::find(&root, QStringLiteral("variant-option-US")), inner);
    EXPECT_EQ(inner->objectName(), QStringLiteral("actionButton:variant-option-US"));
    EXPECT_EQ(ui::find(&root, QStringLiteral("centered-screen-content")), keyed);
    EXPECT_EQ(ui::find(&root, QStringLiteral("application-ready")), labelled);
    EXPECT_EQ(ui::find(&root, QStringLiteral("missing")), nullptr);
    auto* twin = new QWidget(&root);
    ui::markVisualElement(twin, QStringLiteral("chat_bubble"), ElementKey(QStringLiteral("variant-option-US")));
    // Ids need not be unique in a tree: the search returns the twin and also the inner widget,
    // which matches by its second tag.
    EXPECT_EQ(ui::findAll(&root, QStringLiteral("variant-option-US")).size(), 2);
}

} // namespace
} // namespace kelmora::test
