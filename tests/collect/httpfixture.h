#pragma once
// The fixture of the request tests: a local server, a control configured for it, and
// the waits and byte helpers the tests share.
#include "base/result.h"
#include "collect/http.h"
#include "collect/xmlhttp.h"
#include "../common/testhttpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <initializer_list>

namespace lumenra::collect {

using lumenra::testing::CannedReply;
using lumenra::testing::RecordedRequest;
using lumenra::testing::TestHttpServer;

// The page of a fetch; problem gets its status (ok when the page came).
inline QString Fetched(Result<QString> fetched, Status &problem)
{
    problem = fetched.status;
    return fetched.value;
}

// Processes events until the control has finished (ready state 4 seen by its poll
// timer, which then stops) or the time is up.
inline bool WaitDone(XmlHttp &c, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while ((c.readyState() != kDone || c.pollTimerActive()) && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return c.readyState() == kDone && !c.pollTimerActive();
}

inline QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        control.setConfig(config);
    }

    // Sends on the control and waits for it to finish.
    RecordedRequest SendAndRecord(const QString &address, const QString &method, const QString &body,
                                  const QString &referer, const QString &cookie)
    {
        EXPECT_EQ(SendCollectRequest(control, address, method, body, referer, cookie).code(), ErrorCode::None);
        EXPECT_TRUE(WaitDone(control));
        EXPECT_EQ(server.requests().size(), 1);
        return server.requests().value(0);
    }

    TestHttpServer server;
    NetworkConfig config;
    XmlHttp control;
};

inline const QList<QByteArray> kCollectHeaders = {"Accept", "Accept-Language", "Cache-Control", "Connection", "Host",
                                           "Referer", "Upgrade-Insecure-Requests", "User-Agent"};
// Qt's HTTP stack always announces the compressions it undoes itself, after the
// request's own headers.
inline const QByteArray kTransportHeader = "Accept-Encoding";

}  // namespace lumenra::collect
