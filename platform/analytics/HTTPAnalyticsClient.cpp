/*
 * Callers turn each event into finished JSON text and append it to a queue; one worker thread
 * takes the whole queue as a batch, wraps it in a request body and posts it. The mutex guards the
 * queue and the counters but is released during a request, so callers do not wait for the network.
 * Running totals of queued and handled events tell flush() when its events are done.
 */
#include "platform/analytics/HTTPAnalyticsClient.hpp"

#include <curl/curl.h>

#include <chrono>
#include <new>
#include <iostream>

#include "platform/dispatch/ThreadStart.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/JSONValue.hpp"
#include "platform/foundation/JSONWriter.hpp"
#include "platform/foundation/ProcessInfo.hpp"

namespace platform::analytics {

namespace {

// Clients may be built on several threads, so call_once makes them share one global
// initialization.
void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl takes any other return value as a write error, and with no callback it would print the
// response to standard output.
size_t discardResponse(char*, size_t size, size_t count, void*) { return size * count; }

JSONValue objectOf(const Properties& properties) {
    JSONValue object = JSONValue::object();
    for (const auto& [key, value] : properties) object.set(key, JSONValue(value));
    return object;
}

}  // namespace

HTTPAnalyticsClient::HTTPAnalyticsClient(AnalyticsConfiguration configuration)
    // A random identifier per client: no machine identifier leaves the device.
    : configuration_(std::move(configuration)), deviceId_(ProcessInfo::globallyUniqueString()) {
    initializeCurlOnce();
    // Started last, because run() uses the configuration, mutex and queue right away.
    thread_ = startThread([this] { run(); });
}

HTTPAnalyticsClient::~HTTPAnalyticsClient() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot test its condition, miss the change and then
        // sleep through the notification.
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void HTTPAnalyticsClient::identify(const Properties& userProperties) {
    JSONValue event = JSONValue::object();
    event.set("event_type", JSONValue("$identify"));
    event.set("device_id", JSONValue(deviceId_));
    // Each event gets a new insert_id, while device_id stays the same for the life of the client.
    event.set("insert_id", JSONValue(ProcessInfo::globallyUniqueString()));
    event.set("time", JSONValue(Date::now().millisecondsSince1970()));
    event.set("user_properties", objectOf(userProperties));
    enqueue(JSONWriter::write(event));
}

void HTTPAnalyticsClient::track(const std::string& eventType, const std::optional<Properties>& eventProperties) {
    JSONValue event = JSONValue::object();
    event.set("event_type", JSONValue(eventType));
    event.set("device_id", JSONValue(deviceId_));
    event.set("insert_id", JSONValue(ProcessInfo::globallyUniqueString()));
    event.set("time", JSONValue(Date::now().millisecondsSince1970()));
    // An empty map still writes an empty object; std::nullopt leaves the key out.
    if (eventProperties) event.set("event_properties", objectOf(*eventProperties));
    enqueue(JSONWriter::write(event));
}

void HTTPAnalyticsClient::enqueue(std::string eventJson) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(eventJson));
        ++enqueued_;
    }
    changed_.notify_all();
}

void HTTPAnalyticsClient::flush() {
    std::unique_lock lock(mutex_);
    // With 5 events queued and 3 handled, the target is 5; the worker sees 5 > 3 and sends without
    // waiting for the interval. Events queued after this point do not lengthen the wait.
    const std::uint64_t target = enqueued_;
    flushUpTo_ = std::max(flushUpTo_, target);
    changed_.notify_all();
    sent_.wait(lock, [&] { return handled_ >= target; });
}

std::uint64_t HTTPAnalyticsClient::deliveredBatches() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

std::uint64_t HTTPAnalyticsClient::failedBatches() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

void HTTPAnalyticsClient::run() {
    const auto interval = std::chrono::duration<double>(configuration_.flushIntervalSeconds);
    std::unique_lock lock(mutex_);
    // Checked with the mutex held. wait_for tests it again at each wake-up, so an ordinary enqueue
    // does not cut the gathering short.
    const auto due = [&] {
        return ending_ || queue_.size() >= configuration_.flushQueueSize || flushUpTo_ > handled_;
    };
    while (true) {
        changed_.wait(lock, [&] { return ending_ || !queue_.empty(); });
        if (queue_.empty()) return;  // ending, nothing left
        // Let a batch gather until it is full, flushed, or has waited the interval.
        if (!due()) changed_.wait_for(lock, interval, due);
        std::deque<std::string> batch;
        // Leaves the queue empty, so events added while this request runs form the next batch.
        batch.swap(queue_);
        lock.unlock();
        bool ok = false;
        try {
            std::string body = "{\"api_key\":" + JSONWriter::write(JSONValue(configuration_.apiKey)) + ",\"events\":[";
            for (std::size_t i = 0; i < batch.size(); ++i) {
                if (i > 0) body += ",";
                body += batch[i];
            }
            body += "]}";
            ok = send(body);
        } catch (const std::bad_alloc&) {
            // No memory for the request: the batch is lost, as one the server refused.
        }
        lock.lock();
        // Failed events count as handled too; otherwise flush() would wait forever after a refused
        // batch.
        handled_ += batch.size();
        (ok ? delivered_ : failed_) += 1;
        sent_.notify_all();
    }
}

bool HTTPAnalyticsClient::send(const std::string& body) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Accept: */*");
    curl_easy_setopt(curl, CURLOPT_URL, configuration_.endpoint.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps this pointer instead of copying the data, so body must stay unchanged until
    // the transfer returns.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // Keeps libcurl from using signals for timeouts, which is unsuitable outside a single-threaded
    // program.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardResponse);
    const CURLcode code = curl_easy_perform(curl);
    // An HTTP error such as 500 still gives CURLE_OK, so the status has to be checked as well as
    // the transfer code.
    long status = 0;
    if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    const bool ok = code == CURLE_OK && status >= 200 && status < 300;
    // The endpoint is logged, never the key.
    if (!ok) std::cerr << "Analytics: batch not delivered to " << configuration_.endpoint << std::endl;
    return ok;
}

}  // namespace platform::analytics
