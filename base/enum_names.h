#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace kelmora {

// Each enumeration with names on the wire or in logs specialises this with its type name and
// its member names in declaration order:
//   template<> struct EnumNames<EnglishDialect> {
//       static constexpr std::string_view type = "EnglishDialect";
//       static constexpr std::array<std::string_view, 2> members{"us", "uk"};
//   };
template<typename E>
struct EnumNames;

namespace enum_names_detail {

// The compiler spells a named enumerator "ns::Type::member" in a template's signature and an
// unnamed value "(ns::Type)2", which lets the table be compared with the enumeration itself.
template<auto Value>
constexpr std::string_view spelling() noexcept
{
    const std::string_view signature = __PRETTY_FUNCTION__;
    const std::size_t start = signature.find("Value = ") + 8;
    return signature.substr(start, signature.find_first_of(";]", start) - start);
}

// The enumerator's own name: the table's name, or that name with a trailing "_" where the name is a
// C++ keyword ("delete_" for "delete").
template<typename E, std::size_t Index>
constexpr bool namesEnumerator() noexcept
{
    constexpr std::string_view written = spelling<static_cast<E>(Index)>();
    constexpr std::size_t separator = written.rfind("::");
    if (written.starts_with("(") || separator == std::string_view::npos)
        return false;
    constexpr std::string_view identifier = written.substr(separator + 2);
    constexpr std::string_view name = EnumNames<E>::members[Index];
    return identifier == name
        || (identifier.size() == name.size() + 1 && identifier.starts_with(name) && identifier.ends_with('_'));
}

template<typename E, std::size_t... Index>
constexpr bool namesEveryEnumerator(std::index_sequence<Index...>) noexcept
{
    return (namesEnumerator<E, Index>() && ...);
}

// The table names the members 0 .. n-1 in order, and the enumeration has no member n.
template<typename E>
constexpr bool tableMatches() noexcept
{
    constexpr std::size_t count = EnumNames<E>::members.size();
    return namesEveryEnumerator<E>(std::make_index_sequence<count>())
        && spelling<static_cast<E>(count)>().starts_with("(");
}

} // namespace enum_names_detail

template<typename E>
constexpr std::size_t enumCount() noexcept
{
    static_assert(enum_names_detail::tableMatches<E>(),
                  "EnumNames<E>::members must name every member of E, in declaration order");
    return EnumNames<E>::members.size();
}

// Every member, in declaration order.
template<typename E>
constexpr std::array<E, enumCount<E>()> enumMembers() noexcept
{
    std::array<E, enumCount<E>()> members{};
    for (std::size_t i = 0; i < members.size(); ++i)
        members[i] = static_cast<E>(i);
    return members;
}

template<typename E>
constexpr std::string_view memberNameView(E value) noexcept
{
    static_assert(enumCount<E>() > 0);
    return EnumNames<E>::members[static_cast<std::size_t>(value)];
}

// The member's name, which is also its stored form unless the type says otherwise.
template<typename E>
QString memberName(E value)
{
    const std::string_view name = memberNameView(value);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The form used in logs: "EnglishDialect.us".
template<typename E>
QString textForm(E value)
{
    const std::string_view type = EnumNames<E>::type;
    return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())) + u'.' + memberName(value);
}

// The member whose name equals the text exactly (case-sensitive), or nothing.
template<typename E>
std::optional<E> memberNamed(std::string_view name) noexcept
{
    for (E member : enumMembers<E>()) {
        if (memberNameView(member) == name)
            return member;
    }
    return std::nullopt;
}

template<typename E>
std::optional<E> memberNamed(QStringView name)
{
    const QByteArray utf8 = name.toUtf8();
    return memberNamed<E>(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

} // namespace kelmora
