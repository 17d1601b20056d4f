# The version lives once, in project(VERSION); programs read it as KV_VERSION from
# "platform/KvVersion.h", generated into the build tree so no copy can drift.
configure_file(${CMAKE_CURRENT_LIST_DIR}/KvVersion.h.in
               ${PROJECT_BINARY_DIR}/generated/platform/KvVersion.h @ONLY)
target_include_directories(kv_platform PUBLIC ${PROJECT_BINARY_DIR}/generated)
