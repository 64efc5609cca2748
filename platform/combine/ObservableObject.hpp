#pragma once

#include "platform/combine/AnyPublisher.hpp"
#include "platform/combine/SubscriberList.hpp"
#include "platform/foundation/Export.hpp"

#include <memory>
#include <variant>

namespace platform {

// Announces that one of an object's published values is about to change. Its values carry nothing
// (std::monostate); sink() also takes a function of no arguments.
class OVRIX_API ObservableObjectPublisher : public AnyPublisher<std::monostate> {
public:
    ObservableObjectPublisher();
    void send() const;

private:
    explicit ObservableObjectPublisher(std::shared_ptr<detail::SubscriberList<std::monostate>> list);
    std::shared_ptr<detail::SubscriberList<std::monostate>> list_;
};

// Base of the services that publish observable values: each Published<T> member made with `*this`
// announces every assignment on objectWillChange() before the value is delivered.
//
//   class RecordingManager : public platform::ObservableObject {
//   public:
//       platform::Published<int> countDown{*this, 11};
//       platform::AnyPublisher<int> pub_countDown() const { return countDown.publisher(); }
//   };
class OVRIX_API ObservableObject {
public:
    ObservableObject() = default;
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;
    virtual ~ObservableObject() = default;

    const ObservableObjectPublisher& objectWillChange() const { return objectWillChange_; }

private:
    ObservableObjectPublisher objectWillChange_;
};

}  // namespace platform
