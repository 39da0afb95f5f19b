# The UI layout benchmark's managed side, with the engine and the UI assembly,
# in a Data folder of its own.
set(_ui_layout_fixture "${QORTA_MANAGED_OUTPUT}/uilayoutbench/build/UiLayoutBenchFixture.dll")
qorta_managed_assembly(UiLayoutBenchFixture OUTPUT "${_ui_layout_fixture}" SOURCES managed/UiLayoutBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_UI_ASSEMBLY}" DEPENDS QortaEngine QortaEngineUI)
qorta_managed_folder(ui_layout_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/uilayoutbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_UI_ASSEMBLY}" "${_ui_layout_fixture}"
  DEPENDS QortaEngine QortaEngineUI UiLayoutBenchFixture)
add_dependencies(bench_ui_layout ui_layout_bench_fixtures)
