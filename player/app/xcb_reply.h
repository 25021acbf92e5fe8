#pragma once
// What xcb hands back is the caller's to free(): a reply held so is freed on every way out.

#include <cstdlib>
#include <memory>

namespace player {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

}  // namespace player
