# The UI raycast benchmark's managed side, with the engine and the UI assembly,
# in a Data folder of its own.
set(_ui_raycast_fixture "${QORTA_MANAGED_OUTPUT}/uiraycastbench/build/UiRaycastBenchFixture.dll")
qorta_managed_assembly(UiRaycastBenchFixture OUTPUT "${_ui_raycast_fixture}" SOURCES managed/UiRaycastBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_UI_ASSEMBLY}" DEPENDS QortaEngine QortaEngineUI)
qorta_managed_folder(ui_raycast_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/uiraycastbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_UI_ASSEMBLY}" "${_ui_raycast_fixture}"
  DEPENDS QortaEngine QortaEngineUI UiRaycastBenchFixture)
add_dependencies(bench_ui_raycast ui_raycast_bench_fixtures)
