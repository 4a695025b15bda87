/*
 * Swaps an environment variable that the whole process shares, so objects whose lives overlap must
 * end in reverse order to restore the right value.
 */
#include "tests/support/temporary_app_support.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace kelmora::test {

namespace {

constexpr char dataHomeVariable[] = "XDG_DATA_HOME";

} // namespace

TemporaryAppSupport::TemporaryAppSupport()
{
    EXPECT_TRUE(folder_.isValid()) << folder_.errorString().toStdString();
    // Read before it is overwritten below; an empty optional means the variable was unset, which
    // the destructor keeps apart from an empty value.
    if (qEnvironmentVariableIsSet(dataHomeVariable))
        previousDataHome_ = qgetenv(dataHomeVariable);
    qputenv(dataHomeVariable, folder_.path().toLocal8Bit());
}

TemporaryAppSupport::~TemporaryAppSupport()
{
    if (previousDataHome_)
        qputenv(dataHomeVariable, *previousDataHome_);
    else
        qunsetenv(dataHomeVariable);
}

QString TemporaryAppSupport::dataHome() const
{
    return folder_.path();
}

QString TemporaryAppSupport::kelmoraFile(const QString& name) const
{
    return folder_.path() + QStringLiteral("/Kelmora/") + name;
}

} // namespace kelmora::test
