# Stand-ins for the outside plug-in kits the game scripts call (ad networks,
# analytics, the utility plug-in): one managed assembly each, with the calls
# the game makes, a record of them, and outcomes that tests script. Included
# by managed/game, whose assembly references them.
set(QORTA_KITS AnalyticsKit InterstitialKit MediationKit UtilityKit VideoAdKit)
set(QORTA_KIT_ASSEMBLIES)
set(QORTA_KIT_TARGETS)
foreach(_kit ${QORTA_KITS})
  file(GLOB _kit_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/kits/${_kit}/*.cs)
  qorta_managed_assembly(${_kit} OUTPUT "${QORTA_MANAGED_OUTPUT}/game/${_kit}.dll" SOURCES ${_kit_sources}
    REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" DEPENDS QortaEngine)
  list(APPEND QORTA_KIT_ASSEMBLIES "${QORTA_MANAGED_OUTPUT}/game/${_kit}.dll")
  list(APPEND QORTA_KIT_TARGETS ${_kit})
endforeach()
