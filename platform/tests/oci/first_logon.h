#pragma once
// The first logon of a database's owner, through a client library loaded by path: it installs
// the compatibility schema, as test servers are prepared before their programs run.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "platform/oci/client/oci_api.h"

namespace qoci_test {

// Logs on and off once; throws when the library does not load or the logon fails. The library
// stays loaded: the program's own use of it shares the load.
inline void LogOnOnce(const std::string& library, const std::string& user,
                      const std::string& password, const std::string& alias) {
  void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) throw std::runtime_error(dlerror());
  const auto call = [&](const char* name) {
    void* fn = dlsym(lib, name);
    if (fn == nullptr) throw std::runtime_error(library + " lacks " + name);
    return fn;
  };
  auto* envCreate = reinterpret_cast<OCIEnvCreate_fn*>(call("OCIEnvCreate"));
  auto* handleAlloc = reinterpret_cast<OCIHandleAlloc_fn*>(call("OCIHandleAlloc"));
  auto* handleFree = reinterpret_cast<OCIHandleFree_fn*>(call("OCIHandleFree"));
  auto* logon = reinterpret_cast<OCILogon_fn*>(call("OCILogon"));
  auto* logoff = reinterpret_cast<OCILogoff_fn*>(call("OCILogoff"));
  auto* errorGet = reinterpret_cast<OCIErrorGet_fn*>(call("OCIErrorGet"));
  OCIEnv* env = nullptr;
  OCIError* err = nullptr;
  OCISvcCtx* svc = nullptr;
  envCreate(&env, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  handleAlloc(env, reinterpret_cast<dvoid**>(&err), OCI_HTYPE_ERROR, 0, nullptr);
  const auto text = [](const std::string& s) { return reinterpret_cast<const OraText*>(s.data()); };
  const sword rc =
      logon(env, err, &svc, text(user), static_cast<ub4>(user.size()), text(password),
            static_cast<ub4>(password.size()), text(alias), static_cast<ub4>(alias.size()));
  // The library's own words say why a logon failed (a schema script that does not run…).
  std::string why;
  if (rc == OCI_SUCCESS) {
    logoff(svc, err);
  } else {
    OraText buf[2048] = {};
    sb4 code = 0;
    if (errorGet(err, 1, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ERROR) == OCI_SUCCESS)
      why = ": " + std::string(reinterpret_cast<const char*>(buf));
  }
  handleFree(env, OCI_HTYPE_ENV);
  if (rc != OCI_SUCCESS) throw std::runtime_error("the first logon of " + user + " failed" + why);
}

}  // namespace qoci_test
