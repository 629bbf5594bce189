# The payment service's SCI address and the address of the published demo page.
set(SciEndpointUrl "https://www.e-gold.com/sci_asp/payments.asp?" CACHE STRING
    "SCI payment address the button posts to")
set(DemoSiteUrl "https://tollendar.example/demobutton.htm" CACHE STRING
    "Address of a copy of the demo page on a web server")

if(NOT SciEndpointUrl MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?/sci_asp/payments\\.asp\\?$")
  message(FATAL_ERROR "SciEndpointUrl must be https://, a host, then exactly /sci_asp/payments.asp? (got '${SciEndpointUrl}')")
endif()
if(DemoSiteUrl STREQUAL "" OR DemoSiteUrl MATCHES "[ \t>]")
  message(FATAL_ERROR "DemoSiteUrl must not be empty and must hold no blank and no '>' (got '${DemoSiteUrl}')")
endif()

tollendar_generated_header(addresses_header settings addresses.h)
configure_file("${CMAKE_SOURCE_DIR}/settings/addresses.h.in" "${addresses_header}" @ONLY)
