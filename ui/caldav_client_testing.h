#pragma once

#include <QByteArray>

#include <functional>
#include <string_view>

namespace memoran {

// Called after each answer (or failure) of every DavClient with the
// client's request count and the method, so that a test can stop its server
// or change an event at a chosen point of a publish; empty to remove.
void SetDavRequestHookForTesting(std::function<void(int request, const QByteArray& method)> hook);

// The next DavClient opens `image` as the network module instead of the
// built one (empty: the built one again); bytes that are no module show
// what the user sees when Qt Network cannot be loaded.
void UseDavNetworkModuleForTesting(std::string_view image);

} // namespace memoran
