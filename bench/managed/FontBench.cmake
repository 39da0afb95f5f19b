# The font lookup benchmark's managed side, with the engine, in a Data folder
# of its own.
set(_font_fixture "${QORTA_MANAGED_OUTPUT}/fontbench/build/FontBenchFixture.dll")
qorta_managed_assembly(FontBenchFixture OUTPUT "${_font_fixture}" SOURCES managed/FontBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" DEPENDS QortaEngine)
qorta_managed_folder(font_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/fontbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_font_fixture}"
  DEPENDS QortaEngine FontBenchFixture)
add_dependencies(bench_font_lookup font_bench_fixtures)
