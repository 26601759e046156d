// How the bot chooses its shots (docs/BOT.md): the best it can find, the
// same with a human's faults, or at random.
#pragma once

#include <string>

namespace bot {

enum class Policy { BEST, HUMAN, RANDOM };

bool parsePolicy(const std::string& name, Policy& out);
const char* policyName(Policy policy);

}  // namespace bot
