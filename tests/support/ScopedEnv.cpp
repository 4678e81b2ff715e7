/*
 * Saves a variable's value before changing it, and when the scope ends puts that value back, or
 * removes the variable if it had none.
 */
#include "tests/support/ScopedEnv.h"

#include <cstdlib>

namespace testsupport {

TScopedEnv::TScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name)
{
    if (const char* old = std::getenv(name))
        m_old = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

TScopedEnv::~TScopedEnv()
{
    if (m_old)
        setenv(m_name, m_old->c_str(), 1);
    else
        unsetenv(m_name);
}

} // namespace testsupport
