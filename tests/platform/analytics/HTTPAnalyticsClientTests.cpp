/*
 * These tests run a real HTTPAnalyticsClient against a small server on the loopback interface and
 * check what arrives over the socket. Events queue in the client until a flush, a full batch or
 * its destruction sends them; the server's thread records the request, answers with a fixed
 * status, and the test reads the record under a lock. Each test declares the server before the
 * client, so the client is destroyed first, while there is still something to answer it. The last
 * test needs no server and checks how the configuration is read from the environment.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/AnalyticsClient.hpp"
#include "platform/analytics/AnalyticsConfiguration.hpp"
#include "platform/analytics/HTTPAnalyticsClient.hpp"
#include "tests/support/memory/LargeAllocationsFail.hpp"

using namespace platform::analytics;

namespace {

// A one-thread HTTP/1.1 server on 127.0.0.1 that keeps every request it gets.
class LocalHTTPServer {
public:
    // The head stops before the blank line that ends it, and the body is whatever was received
    // after that line.
    struct Request {
        std::string head;
        std::string body;
    };

    // Binding to port 0 lets the system pick a free port, which getsockname reads back for url().
    // The thread starts last, when the socket is listening and the members declared after thread_,
    // such as the mutex, are constructed.
    explicit LocalHTTPServer(int status = 200) : status_(status) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    // Shutting the listener down makes a blocked accept() fail, which ends serve(); without that,
    // join() would wait forever.
    ~LocalHTTPServer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
    // Blocks without a time limit until that many requests are recorded, then returns a copy made
    // under the lock.
    std::vector<Request> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return requests_.size() >= count; });
        return requests_;
    }
    std::vector<Request> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Handles one connection at a time and one request per connection, which is why the reply
    // announces that the connection closes.
    void serve() {
        while (true) {
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) return;
            std::string data;
            char buffer[4096];
            std::size_t headEnd = std::string::npos;
            std::size_t contentLength = 0;
            while (true) {
                const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                data.append(buffer, static_cast<std::size_t>(n));
                // The search runs only until the blank line is found, and over all data so far,
                // since the line may be split between two reads.
                if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                    const auto at = data.find("Content-Length: ");
                    // 16 is the length of the header's name with its colon and space. The position
                    // must lie before headEnd so that the same words in a body are not taken for
                    // the header; without the header the length stays 0.
                    if (at != std::string::npos && at < headEnd) contentLength = std::stoul(data.substr(at + 16));
                }
                // The 4 counts the blank line's own bytes: with headEnd at 120 and a length of 50,
                // reading stops once 174 bytes are there.
                if (headEnd != std::string::npos && data.size() >= headEnd + 4 + contentLength) break;
            }
            // Recorded before the reply, so a client that has its answer finds its request here.
            {
                std::lock_guard lock(mutex_);
                // A connection that ends before its head is complete is not recorded, though it
                // still gets a reply.
                if (headEnd != std::string::npos) requests_.push_back({data.substr(0, headEnd), data.substr(headEnd + 4)});
                changed_.notify_all();
            }
            const std::string reply = "HTTP/1.1 " + std::to_string(status_) +
                                      " Status\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
            // With MSG_NOSIGNAL, a client that has already hung up makes send() fail instead of
            // raising SIGPIPE, which would end the test program.
            send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(connection);
        }
    }

    const int status_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Request> requests_;
};

AnalyticsConfiguration configurationFor(const LocalHTTPServer& server, std::size_t queueSize = 30) {
    AnalyticsConfiguration configuration;
    configuration.apiKey = "0123456789abcdef0123456789abcdef";
    configuration.endpoint = server.url();
    configuration.flushQueueSize = queueSize;
    configuration.flushIntervalSeconds = 3600;  // only a flush or a full batch sends in these tests
    return configuration;
}

}  // namespace

TEST(HTTPAnalyticsClient, SendsQueuedEventsAsOneJSONBatchOnFlush) {
    LocalHTTPServer server;
    HTTPAnalyticsClient client(configurationFor(server));
    client.identify({{"version", "1.1.9"}});
    client.track("capture_status", Properties{{"status", "idle"}, {"sdkVersion", "1.1.9"}});
    client.track("capture_closed", std::nullopt);
    // Three events are queued, as identify() adds one too, far below the batch size of 30.
    EXPECT_TRUE(server.requests().empty());
    client.flush();

    // Read without waitFor(), so this relies on flush() returning only after the batch has been
    // answered.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head.rfind("POST /events HTTP/1.1", 0), 0u);
    EXPECT_NE(requests[0].head.find("Content-Type: application/json"), std::string::npos);
    const auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body["api_key"], "0123456789abcdef0123456789abcdef");
    const auto& events = body["events"];
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["event_type"], "$identify");
    EXPECT_EQ(events[0]["user_properties"], (nlohmann::json{{"version", "1.1.9"}}));
    EXPECT_EQ(events[1]["event_type"], "capture_status");
    EXPECT_EQ(events[1]["event_properties"], (nlohmann::json{{"status", "idle"}, {"sdkVersion", "1.1.9"}}));
    EXPECT_FALSE(events[2].contains("event_properties"));
    EXPECT_EQ(events[1]["device_id"], events[2]["device_id"]);
    EXPECT_NE(events[1]["insert_id"], events[2]["insert_id"]);
    EXPECT_TRUE(events[1]["time"].is_number_integer());
    EXPECT_EQ(client.deliveredBatches(), 1u);
}

TEST(HTTPAnalyticsClient, SendsOnItsOwnOnceABatchIsFull) {
    LocalHTTPServer server;
    HTTPAnalyticsClient client(configurationFor(server, 2));
    client.track("a", std::nullopt);
    client.track("b", std::nullopt);
    // Nobody calls flush() here, so the test has to wait for the request to arrive.
    const auto requests = server.waitFor(1);
    EXPECT_EQ(nlohmann::json::parse(requests[0].body)["events"].size(), 2u);
}

TEST(HTTPAnalyticsClient, ARefusedBatchIsDroppedWithoutTroublingTheCaller) {
    LocalHTTPServer server(500);
    HTTPAnalyticsClient client(configurationFor(server));
    client.track("capture_status", std::nullopt);
    client.flush();
    EXPECT_EQ(client.failedBatches(), 1u);
    client.flush();  // nothing left to send
    EXPECT_EQ(server.requests().size(), 1u);
}

// The client's thread builds a batch's request: one it has no memory for is dropped, as a refused
// one is, and the client goes on with the next.
TEST(HTTPAnalyticsClient, ABatchWithoutMemoryIsDroppedAndTheNextIsSent) {
    LocalHTTPServer server;
    HTTPAnalyticsClient client(configurationFor(server));
    // The value is 102400 bytes, above the 65536 byte limit set below, and is queued before that
    // limit applies, so that it is the sending that fails.
    client.track("capture_status", Properties{{"status", std::string(100 << 10, 'x')}});
    {
        const ovrix::testing::LargeAllocationsFail outOfMemory(64 << 10);
        client.flush();
    }
    EXPECT_EQ(client.failedBatches(), 1u);
    client.track("capture_closed", std::nullopt);
    client.flush();
    EXPECT_EQ(client.deliveredBatches(), 1u);
    // One request in total shows that the dropped batch never reached the server and was not sent
    // again with the next.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(server.requests()[0].body)["events"][0]["event_type"], "capture_closed");
}

TEST(HTTPAnalyticsClient, DestructionSendsWhatIsStillQueued) {
    // The inner scope destroys the client while the server still runs. The count is read straight
    // afterwards, so the destructor must have finished sending by then.
    LocalHTTPServer server;
    {
        HTTPAnalyticsClient client(configurationFor(server));
        client.track("capture_closed", std::nullopt);
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

// The variables belong to the whole process, so they are cleared first, set one at a time to show
// that one alone is not enough, and cleared again for the tests that follow.
TEST(AnalyticsConfiguration, NeedsBothSettingsAndIsOffInPreviews) {
    unsetenv("OVRIX_ANALYTICS_API_KEY");
    unsetenv("OVRIX_ANALYTICS_ENDPOINT");
    unsetenv("OVRIX_DESIGN_TIME_PREVIEW");
    EXPECT_FALSE(AnalyticsConfiguration::fromEnvironment());
    EXPECT_NE(dynamic_cast<SilentAnalyticsClient*>(AnalyticsClient::makeDefault().get()), nullptr);
    setenv("OVRIX_ANALYTICS_API_KEY", "key", 1);
    EXPECT_FALSE(AnalyticsConfiguration::fromEnvironment());
    setenv("OVRIX_ANALYTICS_ENDPOINT", "http://127.0.0.1:9/", 1);
    const auto configuration = AnalyticsConfiguration::fromEnvironment();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->apiKey, "key");
    EXPECT_EQ(configuration->endpoint, "http://127.0.0.1:9/");
    setenv("OVRIX_DESIGN_TIME_PREVIEW", "1", 1);
    EXPECT_FALSE(AnalyticsConfiguration::fromEnvironment());
    unsetenv("OVRIX_ANALYTICS_API_KEY");
    unsetenv("OVRIX_ANALYTICS_ENDPOINT");
    unsetenv("OVRIX_DESIGN_TIME_PREVIEW");
}
