#pragma once
// What the call-interface set publishes to code that stores and inspects properties it does not
// know (platform/rtl/published.h): the transaction identifier and the SQL monitor client.
namespace quarnel::oci {

void RegisterOCIPublished();
void UnregisterOCIPublished();

}  // namespace quarnel::oci
