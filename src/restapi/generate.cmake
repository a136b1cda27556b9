# The REST client's models and resources are declared in restapi/decl and
# generated into the build tree by tools/restapi_gen. Included from
# src/CMakeLists.txt after the sprout_restapi target exists.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(restapi_generator ${PROJECT_SOURCE_DIR}/tools/restapi_gen/restapi_gen.py)
set(restapi_gen_dir ${CMAKE_CURRENT_BINARY_DIR}/restapi_gen)
file(GLOB restapi_decls CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/restapi/decl/*.models
     ${CMAKE_CURRENT_SOURCE_DIR}/restapi/decl/*.rest)

# What the generator writes follows from the declaration files' names.
set(restapi_gen_outputs
    ${restapi_gen_dir}/restapi/models.h
    ${restapi_gen_dir}/restapi/resources.h
    ${restapi_gen_dir}/restapi/gen/models_fwd.h)
set(restapi_gen_sources)
foreach(shard 1 2 3 4)
  list(APPEND restapi_gen_sources
       ${restapi_gen_dir}/restapi/gen/models_${shard}.cpp
       ${restapi_gen_dir}/restapi/gen/resources_${shard}.cpp)
endforeach()
foreach(decl ${restapi_decls})
  get_filename_component(stem ${decl} NAME_WE)
  get_filename_component(ext ${decl} EXT)
  if(ext STREQUAL ".models")
    list(APPEND restapi_gen_outputs ${restapi_gen_dir}/restapi/gen/models_${stem}.h)
  else()
    list(APPEND restapi_gen_outputs ${restapi_gen_dir}/restapi/gen/${stem}_resources.h)
  endif()
endforeach()

add_custom_command(
  OUTPUT ${restapi_gen_outputs} ${restapi_gen_sources}
  COMMAND Python3::Interpreter ${restapi_generator} --out ${restapi_gen_dir} ${restapi_decls}
  DEPENDS ${restapi_generator} ${restapi_decls}
  COMMENT "Generating the REST client from its declarations"
  VERBATIM)
add_custom_target(sprout_restapi_generated DEPENDS ${restapi_gen_outputs} ${restapi_gen_sources})

# The generated units map models through the records' JSON mapper; until it
# is in the tree only the model headers are usable.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/core/model/json_mapper.h)
  target_sources(sprout_restapi PRIVATE ${restapi_gen_sources})
  # The generated units are batches already, each as large as one compile
  # should be.
  set_source_files_properties(${restapi_gen_sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
target_include_directories(sprout_restapi PUBLIC ${restapi_gen_dir})
add_dependencies(sprout_restapi sprout_restapi_generated)
