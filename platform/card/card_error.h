#pragma once
// A card reader that failed: no reader service, a refused PC/SC call, a card that answered
// with an error status. The message is meant for the log and the user; it never carries a
// key or a password.

#include <stdexcept>

namespace qv::card {

class CardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace qv::card
