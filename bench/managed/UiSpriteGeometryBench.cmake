# The sprite geometry benchmark's managed side, with the engine and the UI
# assembly, in a Data folder of its own.
set(_ui_sprite_fixture "${QORTA_MANAGED_OUTPUT}/uispritebench/build/UiSpriteGeometryBenchFixture.dll")
qorta_managed_assembly(UiSpriteGeometryBenchFixture OUTPUT "${_ui_sprite_fixture}" SOURCES managed/UiSpriteGeometryBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_UI_ASSEMBLY}" DEPENDS QortaEngine QortaEngineUI)
qorta_managed_folder(ui_sprite_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/uispritebench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_UI_ASSEMBLY}" "${_ui_sprite_fixture}"
  DEPENDS QortaEngine QortaEngineUI UiSpriteGeometryBenchFixture)
add_dependencies(bench_ui_sprite_geometry ui_sprite_bench_fixtures)
