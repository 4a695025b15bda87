#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace kelmora {

// Each enumeration with names on the wire or in logs specialises this with its type name and
// its member names in declaration order:
//   template <> struct EnumNames<EnglishDialect> {
//       static constexpr std::string_view type = "EnglishDialect";
//       static constexpr std::array<std::string_view, 2> members{"us", "uk"};
//   };
template<typename E>
struct EnumNames;

template<typename E>
constexpr std::size_t enumCount() noexcept
{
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
