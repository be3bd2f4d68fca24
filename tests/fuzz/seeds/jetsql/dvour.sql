select n2.name1, n2.name2, n2.surname, n2.nickname, n2.birth_year, n2.death_year, n2.name_id, n2.PrD
from names01 n1, names01 n2
where (n1.name_id <> :id) and ((n1.father_id = :father) or (n1.mother_id = :mother))
      and (n2.father_id = n1.name_id)
union
select n2.name1, n2.name2, n2.surname, n2.nickname, n2.birth_year, n2.death_year, n2.name_id, n2.PrD
from names01 n1, names01 n2
where (n1.name_id <> :id) and ((n1.father_id = :father) or (n1.mother_id = :mother))
      and (n2.mother_id = n1.name_id)
union
select n2.name1, n2.name2, n2.surname, n2.nickname, n2.birth_year, n2.death_year, n2.name_id, n2.PrD
from names01 n1, names01 n2
where (n1.name_id <> :idm) and ((n1.father_id = :fatherm) or (n1.mother_id = :motherm))
      and (n2.father_id = n1.name_id)
union
select n2.name1, n2.name2, n2.surname, n2.nickname, n2.birth_year, n2.death_year, n2.name_id, n2.PrD
from names01 n1, names01 n2
where (n1.name_id <> :idm) and ((n1.father_id = :fatherm) or (n1.mother_id = :motherm))
      and (n2.mother_id = n1.name_id)