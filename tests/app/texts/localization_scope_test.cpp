/*
 * Pins down how widgets find their texts: a LocalizationScope is a child of a host widget and
 * serves that host and everything below it, with a nearer scope taking precedence over one further
 * up. The requested locale is first resolved to one the app has texts for, and listeners are told
 * only when that result changes. A widget with no scope above it gets an exception instead of a
 * default language.
 */
#include "app/texts/app_localizations_locales.h"
#include "app/texts/localization_scope.h"
#include "base/errors.h"
#include "tests/support/qt_printers.h"

#include <QLabel>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <typeinfo>

using namespace kelmora;

namespace {

// A label that reads its text from the scope above it, as the screens do.
class BackLabel : public QLabel {
public:
    explicit BackLabel(QWidget* parent)
        : QLabel(parent)
    {
        // Works because the base constructor has already set the parent. The scope must exist by
        // then, and the text is read just once: a later change of locale does not reach this
        // label.
        setText(AppLocalizations::of(this)->commonBack());
    }
};

TEST(LocalizationScope, WidgetsBelowTheHostReadItsTexts)
{
    QWidget root;
    auto* scope = new LocalizationScope(Locale::withCountry(QStringLiteral("en"), QStringLiteral("GB")), &root);
    auto* page = new QWidget(&root);
    auto* label = new BackLabel(page);
    root.show();
    EXPECT_EQ(label->text(), QStringLiteral("Back"));
    // The scope reports the resolved locale, en, not the en_GB it was given.
    EXPECT_EQ(scope->locale(), Locale(QStringLiteral("en")));
    EXPECT_EQ(AppLocalizations::of(label), scope->localizations());
}

TEST(LocalizationScope, TheNearestScopeAmongTheHostsChildrenWins)
{
    QWidget root;
    auto* outer = new LocalizationScope(Locale(QStringLiteral("en")), &root);
    auto* outside = new QWidget(&root);
    auto* inner = new QWidget(&root);
    QWidget* deep = nullptr;
    // Builds three separate branches of two widgets below inner; deep ends up as the lowest widget
    // of the last one.
    for (int row = 0; row < 3; ++row)
        deep = new QWidget(new QWidget(inner));
    // Made after the rows, as a host may add its scope late.
    auto* innerScope = new LocalizationScope(Locale(QStringLiteral("ko")), inner);
    EXPECT_EQ(LocalizationScope::nearest(deep), innerScope);
    // A scope also serves the widget it is a direct child of, not just those further down.
    EXPECT_EQ(LocalizationScope::nearest(inner), innerScope);
    EXPECT_EQ(LocalizationScope::nearest(outside), outer);
    EXPECT_EQ(LocalizationScope::nearest(innerScope), innerScope);
    QWidget alone;
    EXPECT_EQ(LocalizationScope::nearest(new QWidget(&alone)), nullptr);
}

TEST(LocalizationScope, ChangingTheLocaleReloadsOnlyWhenItResolvesElsewhere)
{
    QWidget root;
    // Declared after root, so it is destroyed first and leaves the parent's child list before root
    // deletes its children.
    LocalizationScope scope(Locale(QStringLiteral("pt")), &root);
    QSignalSpy changes(&scope, &LocalizationScope::localizationsChanged);
    scope.setAppLocale(Locale::withCountry(QStringLiteral("pt"), QStringLiteral("BR")));
    EXPECT_EQ(changes.count(), 0) << "pt_BR resolves to pt";
    scope.setAppLocale(Locale::withCountry(QStringLiteral("pt"), QStringLiteral("PT")));
    EXPECT_EQ(changes.count(), 1);
    const AppLocalizations& found = *scope.localizations();
    // Applied to a reference to a polymorphic class, typeid gives the type of the actual object.
    EXPECT_EQ(typeid(found), typeid(AppLocalizationsPtPt));
}

TEST(LocalizationScope, ResolvesAsTheToolkitDoes)
{
    // Traditional Chinese is reached through the script, so zh_TW without "Hant" stays zh. The old
    // code "in" becomes id, and an unknown language ends at cs, not at English.
    const std::vector<std::pair<Locale, QString>> cases{
        {Locale(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW")), QStringLiteral("zh_Hant")},
        {Locale::withCountry(QStringLiteral("zh"), QStringLiteral("TW")), QStringLiteral("zh")},
        {Locale::withCountry(QStringLiteral("pt"), QStringLiteral("PT")), QStringLiteral("pt_PT")},
        {Locale::withCountry(QStringLiteral("de"), QStringLiteral("AT")), QStringLiteral("de")},
        {Locale(QStringLiteral("in")), QStringLiteral("id")},
        {Locale(QStringLiteral("xx")), QStringLiteral("cs")},
    };
    for (const auto& [appLocale, resolved] : cases)
        EXPECT_EQ(LocalizationScope::resolve(appLocale).toString(), resolved) << appLocale.toString().toStdString();
}

TEST(LocalizationScope, ReadingTextsOutsideAScopeFailsAtOnce)
{
    QWidget orphan;
    EXPECT_THROW(AppLocalizations::of(&orphan), StateError);
    EXPECT_THROW(AppLocalizations::of(nullptr), StateError);
}

} // namespace
