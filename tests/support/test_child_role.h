#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kelmora::test {

// A role a test program plays as a child process of one of its own tests, such as a writer that
// the test kills: started with testChildArguments(name), the program runs the role instead of its
// tests and exits with the role's status. A role registers itself at static initialisation:
//   const TestChildRole writer(u"state_store_writer"_s, [] { ...; return 0; });
class TestChildRole {
public:
    TestChildRole(QString name, std::function<int()> role);
};

// The arguments that start this test program as the child of that role.
QStringList testChildArguments(const QString& name);

// The role the program's arguments ask for, or none when it is to run its tests.
std::function<int()> testChildRoleOf(int argc, char** argv);

} // namespace kelmora::test
