// Operation requests for the engine tests, and their run on the calling thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "filemanager/ops/fm_driver.h"
#include "filemanager/ops/fm_operation.h"

namespace FmTree {

inline FmOperation Request(int64_t kind, std::vector<std::string> sources, const std::string& dst = "",
                           int64_t policy = kFmAsk) {
  FmOperation op;
  op.Kind = kind;
  op.SrcPaths = std::move(sources);
  op.DstDir = dst;
  op.Policy = policy;
  return op;
}

// The same with the sessions of the two sides (either may be none: a local side).
inline FmOperation Transfer(int64_t kind, std::vector<std::string> sources, const std::string& dst, FtpSession* srcFs,
                            FtpSession* dstFs, int64_t policy = kFmAsk) {
  FmOperation op = Request(kind, std::move(sources), dst, policy);
  op.SrcFs = srcFs;
  op.DstFs = dstFs;
  return op;
}

inline FmResult RunOp(FmOperation& op) {
  FmResult r;
  FM_RunOperation(&op, &r);
  return r;
}

}  // namespace FmTree
