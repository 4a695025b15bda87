/*
 * Maps role names to functions: TestChildRole objects fill the map, and testChildRoleOf looks up
 * the role named by the switch that testChildArguments builds.
 */
#include "tests/support/test_child_role.h"

#include <QHash>

#include <cstdlib>
#include <iostream>

namespace kelmora::test {

namespace {

const QString roleSwitch = QStringLiteral("--kelmora-test-child=");

QHash<QString, std::function<int()>>& roles()
{
    // Built on first use, so a role in another source file can register whatever the order of
    // static initialisation.
    static QHash<QString, std::function<int()>> registered;
    return registered;
}

} // namespace

TestChildRole::TestChildRole(QString name, std::function<int()> role)
{
    roles().insert(std::move(name), std::move(role));
}

QStringList testChildArguments(const QString& name)
{
    return {roleSwitch + name};
}

std::function<int()> testChildRoleOf(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        const QString argument = QString::fromLocal8Bit(argv[index]);
        if (!argument.startsWith(roleSwitch))
            continue;
        const auto role = roles().constFind(argument.mid(roleSwitch.size()));
        // Returning an empty function here would make the child run the tests instead.
        if (role == roles().constEnd()) {
            std::cerr << "no test child role " << argv[index] << '\n';
            std::exit(2);
        }
        return *role;
    }
    return {};
}

} // namespace kelmora::test
