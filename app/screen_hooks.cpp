#include "app/screen_hooks.h"

#include <array>

namespace memoran {

namespace {
std::array<std::function<void()>, std::size_t(ScreenHook::Count)>& Hooks()
{
    static std::array<std::function<void()>, std::size_t(ScreenHook::Count)> hooks;
    return hooks;
}
} // namespace

void SetScreenHook(ScreenHook hook, std::function<void()> action)
{
    Hooks()[std::size_t(hook)] = std::move(action);
}

void RunScreenHook(ScreenHook hook)
{
    // A copy, so a hook may replace itself while it runs.
    auto action = Hooks()[std::size_t(hook)];
    if (action)
        action();
}

bool HasScreenHook(ScreenHook hook)
{
    return bool(Hooks()[std::size_t(hook)]);
}

void ClearScreenHooks()
{
    for (auto& action : Hooks())
        action = nullptr;
}

} // namespace memoran
