#pragma once

#include <QByteArray>

#include <functional>

namespace memoran {

// Called after each answer (or failure) of every DavClient with the
// client's request count and the method, so that a test can stop its server
// or change an event at a chosen point of a publish; empty to remove.
void SetDavRequestHookForTesting(std::function<void(int request, const QByteArray& method)> hook);

} // namespace memoran
