// The form post itself, on libcurl. Runs inside the helper only.
#pragma once

#include "postwire.h"

// Performs `request` and never raises: a failure comes back with ok false and the
// library's message. Replies over 1 MiB are refused as they arrive; certificates are
// always verified.
PostReply CurlPost(const PostRequest& request);
