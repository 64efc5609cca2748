#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/foundation/Export.hpp"

namespace platform::vision {

// The name of a body joint as the vision service reports it. The type is backed by its text because a
// service may report joints this build does not know; those pass through as data instead of failing.
class OVRIX_API JointName {
public:
    static constexpr int knownCount = 19;

    explicit JointName(std::string rawValue);

    const std::string& rawValue() const noexcept { return raw_; }
    // Position among the nineteen joints this build knows (the order of `knownNames()`), or -1.
    int knownIndex() const noexcept { return index_; }
    bool isKnown() const noexcept { return index_ >= 0; }

    // The nineteen known joints, in the order the vision service lists them.
    static const std::array<JointName, knownCount>& knownNames();

    friend bool operator==(const JointName& a, const JointName& b) noexcept { return a.raw_ == b.raw_; }
    friend std::strong_ordering operator<=>(const JointName& a, const JointName& b) noexcept {
        return a.raw_ <=> b.raw_;
    }

    static const JointName nose;
    static const JointName leftEye;
    static const JointName rightEye;
    static const JointName leftEar;
    static const JointName rightEar;
    static const JointName neck;
    static const JointName leftShoulder;
    static const JointName rightShoulder;
    static const JointName leftElbow;
    static const JointName rightElbow;
    static const JointName leftWrist;
    static const JointName rightWrist;
    static const JointName root;
    static const JointName leftHip;
    static const JointName rightHip;
    static const JointName leftKnee;
    static const JointName rightKnee;
    static const JointName leftAnkle;
    static const JointName rightAnkle;

private:
    std::string raw_;
    int index_;
};

// Inline definitions so that tables built from these names in any translation unit that includes this
// header are initialised after them.
inline const JointName JointName::nose{"nose"};
inline const JointName JointName::leftEye{"leftEye"};
inline const JointName JointName::rightEye{"rightEye"};
inline const JointName JointName::leftEar{"leftEar"};
inline const JointName JointName::rightEar{"rightEar"};
inline const JointName JointName::neck{"neck"};
inline const JointName JointName::leftShoulder{"leftShoulder"};
inline const JointName JointName::rightShoulder{"rightShoulder"};
inline const JointName JointName::leftElbow{"leftElbow"};
inline const JointName JointName::rightElbow{"rightElbow"};
inline const JointName JointName::leftWrist{"leftWrist"};
inline const JointName JointName::rightWrist{"rightWrist"};
inline const JointName JointName::root{"root"};
inline const JointName JointName::leftHip{"leftHip"};
inline const JointName JointName::rightHip{"rightHip"};
inline const JointName JointName::leftKnee{"leftKnee"};
inline const JointName JointName::rightKnee{"rightKnee"};
inline const JointName JointName::leftAnkle{"leftAnkle"};
inline const JointName JointName::rightAnkle{"rightAnkle"};

}  // namespace platform::vision

template <>
struct std::hash<platform::vision::JointName> {
    std::size_t operator()(const platform::vision::JointName& name) const noexcept {
        return std::hash<std::string>{}(name.rawValue());
    }
};
