# The 2D query benchmark's managed side, with the engine, in a Data folder of
# its own.
set(_physics2d_fixture "${QORTA_MANAGED_OUTPUT}/physics2dbench/build/Physics2DBenchFixture.dll")
qorta_managed_assembly(Physics2DBenchFixture OUTPUT "${_physics2d_fixture}" SOURCES managed/Physics2DBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" DEPENDS QortaEngine)
qorta_managed_folder(physics2d_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/physics2dbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_physics2d_fixture}"
  DEPENDS QortaEngine Physics2DBenchFixture)
add_dependencies(bench_physics2d_queries physics2d_bench_fixtures)
